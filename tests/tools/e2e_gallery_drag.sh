#!/usr/bin/env bash
# The gallery window moves when dragged by its top bar as a person drags,
# and not when dragged by a picture.
source "$(dirname "$0")/e2e_gallery_common.sh" "$1" "$2"

x0=$win_x
y0=$win_y
read -r x y w h <<<"$(picture_of red.bmp)"
drag $((x0 + x + 10)) $((y0 + y + 10))
window_position "$id"
[ "$win_x" -eq "$x0" ] && [ "$win_y" -eq "$y0" ] || fail "dragging a picture moved the window"

drag_moves_window "$id" $((x0 + 400)) $((y0 + 18)) "the bar"

# The pictures came along.
xdotool mousemove $((win_x + 3)) $((win_y + 700))
sleep 0.3
screenshot
expect_pixel $((win_x + x + w / 2)) $((win_y + y + h / 2)) FF0000 "red.bmp after the move"
close_probe
echo "ok"
