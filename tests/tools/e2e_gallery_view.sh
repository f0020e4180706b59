#!/usr/bin/env bash
# The gallery shows each picture, each clip frame and each name where its
# layout put them, plays clips, and highlights the cell under the pointer.
source "$(dirname "$0")/e2e_gallery_common.sh" "$1" "$2"

# Keep the pointer off every cell while the layout is checked.
xdotool mousemove $((win_x + 3)) $((win_y + 700))
sleep 0.3
screenshot
expect_pixel $((win_x + 500)) $((win_y + 2)) 305070 "top bar"
for entry in red.bmp:FF0000 Green.BMP:00FF00 sub/blue.bmp:0000FF; do
  name=${entry%%:*}
  read -r x y w h <<<"$(picture_of "$name")"
  [ -n "$h" ] || fail "no cell for $name"
  expect_pixel $((win_x + x + w / 2)) $((win_y + y + h / 2)) "${entry##*:}" "middle of $name"
  expect_pixel $((win_x + x + w - 2)) $((win_y + y + 1)) "${entry##*:}" "top-right of $name"
  # The keyed bottom-left corner lets the page show through.
  expect_pixel $((win_x + x)) $((win_y + y + h - 1)) E8E8E8 "keyed corner of $name"
done
colours=(FFFF00 FF00FF 00FFFF)
for i in 0 1 2; do
  read -r x y <<<"$(frame_of $i steps.clp)"
  [ -n "$y" ] || fail "no still frame $i"
  expect_pixel $((win_x + x + 15)) $((win_y + y + 15)) "${colours[$i]}" "still frame $i"
done

# Every name line carries ink: pixels that are not the page colour.
for name in red.bmp Green.BMP sub/blue.bmp steps.clp; do
  read -r x y w h <<<"$(text_of "$name")"
  [ -n "$h" ] || fail "no name line for $name"
  inked=$(convert "$work/screen.png" -crop "${w}x${h}+$((win_x + x))+$((win_y + y))" +repage txt:- \
    | tail -n +2 | grep -vc '#E8E8E8' || true)
  [ "$inked" -gt 20 ] || fail "the name line of $name shows $inked inked pixels"
done

# The playing clip shows more than one of its frames over a second.
read -r x y w h <<<"$(picture_of steps.clp)"
seen=""
for _ in $(seq 1 8); do
  screenshot
  seen="$seen $(pixel $((win_x + x + 15)) $((win_y + y + 15)))"
  sleep 0.12
done
distinct=$(tr ' ' '\n' <<<"$seen" | grep -E 'FFFF00|FF00FF|00FFFF' | sort -u | wc -l)
[ "$distinct" -ge 2 ] || fail "the clip did not play: saw$seen"

# The pointer over a cell highlights it; --report gives the time from the
# pointer message to the redraw that presented it.
read -r x y w h <<<"$(picture_of red.bmp)"
xdotool mousemove $((win_x + x + 5)) $((win_y + y + 5))
wait_line '^hover [0-9]'
sleep 0.2
screenshot
expect_pixel $((win_x + x + w / 2)) $((win_y + y + h + 2)) A0D0F0 "highlight under red.bmp"
grep '^hover' "$log" | tail -n 1

close_probe
echo "ok"
