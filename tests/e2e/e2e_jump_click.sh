#!/usr/bin/env bash
# A click right after the pointer jumped from one button onto another, in one
# move, as touch screens, pens and remote desktops move it: the button it
# landed on takes the click. On the game screen from New onto Options (the
# options screen opens), in the options screen from Cancel onto Ok (it
# closes).
here=$(dirname "$0")
source "$here/lib/e2e.sh" "$1"
source "$here/lib/gamescreen.sh"

# The pointer rests on a button (it arrives and moves a little, so the
# button holds it), then jumps onto the window-relative point in one move
# and clicks there with no other move.
jump_and_click() {
  point_at "$1" "$2"
  xdotool mousemove_relative 1 0
  sleep 0.3
  xdotool mousemove $((win_x + $3)) $((win_y + $4))
  sleep 0.3
  xdotool click 1
}

start_on_game_screen
screenshot game

# New spans (556, 32) to (666, 80), Options (618, 80) to (728, 128).
jump_and_click 580 50 700 105
wait_window "Dialog window" 400x500 5 || fail "a click after a jump from New onto Options was lost"
find_window "Dialog window" 400x500
sleep 0.3
screenshot options

# Ok spans (80, 438) to (190, 486), Cancel (210, 438) to (320, 486).
jump_and_click 265 462 135 462
wait_window_gone "Dialog window" 400x500 5
screenshot back

if [ -n "${KEEP_SCREENS:-}" ]; then
  for shot in game options back; do cp "$work/$shot.png" "$KEEP_SCREENS/jump_click_$shot.png"; done
fi
echo ok
