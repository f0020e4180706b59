#!/usr/bin/env bash
# The keyboard outside the board: Tab walks the game screen's buttons and the
# options screen's controls in reading order (rows from the top, each from
# the left) and round again, Shift+Tab walks back, every stop shows its ring
# on one visible control and on no other, and Space ticks the focused skin
# box. The exit screen's Yes and No walk the same way.
here=$(dirname "$0")
source "$here/lib/e2e.sh" "$1"
source "$here/lib/gamescreen.sh"

ring="#1E46C8"

# Pixels of the focus ring's colour in a window-relative region "WxH+X+Y" of
# a screenshot.
ring_pixels() {
  local w=${2%%x*} rest=${2#*x}
  local h=${rest%%+*} offset=${rest#*+}
  local x=${offset%%+*} y=${offset#*+}
  convert "$work/$1.png" -crop "${w}x${h}+$((win_x + x))+$((win_y + y))" +repage \
    -fill black +opaque "$ring" -fill white -opaque "$ring" -format "%[fx:round(mean*w*h)]" info:
}

# Checks that in screenshot SHOT the ring shows on control NAME alone (none:
# on no control) of the controls named in the array `regions`.
expect_focus() {
  local shot="$1" want="$2" name count
  for name in "${!regions[@]}"; do
    count=$(ring_pixels "$shot" "${regions[$name]}")
    if [ "$name" = "$want" ]; then
      [ "$count" -ge 20 ] || fail "$shot: no focus ring on $want ($count pixels)"
    else
      [ "$count" -eq 0 ] || fail "$shot: a focus ring on $name ($count pixels), expected on $want"
    fi
  done
}

# Presses KEY (an xdotool key name) once for each name and checks that the
# focus is on each in turn; the screenshots are named PREFIX_N_NAME.
walk() {
  local key="$1" prefix="$2" n=0 name
  shift 2
  for name in "$@"; do
    n=$((n + 1))
    xdotool key "$key"
    sleep 0.3
    screenshot "${prefix}_${n}_$name"
    expect_focus "${prefix}_${n}_$name" "$name"
  done
}

# The game screen's buttons, window-relative.
game_regions() {
  regions=(
    [help]=24x22+710+6 [hide]=24x22+740+6 [close]=24x22+770+6
    [new]=110x48+556+32 [options]=110x48+618+80 [hint]=100x38+552+130
    [scores]=110x48+664+128 [undo]=100x50+550+169 [games]=110x48+682+179
    [mode]=180x48+580+269
  )
}

declare -A regions
start_on_game_screen
# The pointer away from every window: only the keys move the focus.
xdotool mousemove 0 0
sleep 0.3

game_regions
screenshot game
expect_focus game none
# Undo, unavailable at a fresh deal, is no stop.
walk Tab game_tab help hide close new options hint scores games mode help
walk shift+Tab game_back mode games scores

# From Scores forward to Options, whose Enter opens the options screen.
walk Tab game_on games mode help hide close new options
xdotool key Return
find_window "Dialog window" 400x500
sleep 0.5

# Sound, the seven skin boxes (rows 42 apart from y = 133), Ok, Cancel.
regions=([sound]=180x48+110+75 [ok]=110x48+80+438 [cancel]=110x48+210+438)
for k in 0 1 2 3 4 5 6; do regions[box$k]=28x28+55+$((133 + 42 * k)); done
screenshot options
expect_focus options none
walk Tab options_tab sound box0 box1 box2 box3 box4 box5 box6 ok cancel sound
walk shift+Tab options_back cancel ok box6 box5 box4 box3 box2

# Space ticks the focused box (skin 2): its tick shows, the old one's goes.
screenshot unticked
xdotool key space
sleep 0.4
screenshot ticked
[ "$(region_diff unticked ticked 28x28+55+$((133 + 42 * 2)))" -gt 20 ] \
  || fail "Space did not tick the focused skin box"
[ "$(region_diff unticked ticked 28x28+55+$((133 + 42 * 6)))" -gt 20 ] \
  || fail "Space left the old skin box ticked"
xdotool key Escape
wait_window_gone "Dialog window" 400x500 5

# Back on the game screen Options keeps the focus; from there back to the
# close button, whose Enter opens the exit screen: Yes and No, round again.
find_window Brixel 800x600
game_regions
walk shift+Tab game_exit new close
xdotool key Return
find_window "Dialog window" 400x350
sleep 0.5
regions=([yes]=110x48+80+288 [no]=110x48+210+288)
screenshot exit
expect_focus exit none
walk Tab exit_tab yes no yes
walk shift+Tab exit_back no
xdotool key Escape
wait_window_gone "Dialog window" 400x350 5

if [ -n "${KEEP_SCREENS:-}" ]; then
  for shot in "$work"/*.png; do
    case "$(basename "$shot")" in crop_*) ;; *) cp "$shot" "$KEEP_SCREENS/tab_order_$(basename "$shot")" ;; esac
  done
fi
echo ok
