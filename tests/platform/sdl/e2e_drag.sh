#!/usr/bin/env bash
# The player moves the window by its drag area, and only by it.
here=$(dirname "$0")
source "$here/e2e_common.sh" "$1"

# A drag as a person makes it: press, several small moves, release.
drag() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for _ in $(seq 1 10); do
    xdotool mousemove_relative -- 8 6
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}

start_probe
id=$(window_id "Brixel probe")
sleep 0.3
window_position "$id"
x0=$win_x
y0=$win_y

# Outside the drag area the press goes to the program and nothing moves.
drag $((x0 + 200)) $((y0 + 150))
wait_line '^button 1 200 150$'
window_position "$id"
[ "$win_x" -eq "$x0" ] && [ "$win_y" -eq "$y0" ] || fail "a press below the strip moved the window"

# In the drag area the window follows the pointer (80, 60) and the program
# sees no press.
drag $((x0 + 200)) $((y0 + 20))
window_position "$id"
dx=$((win_x - x0))
dy=$((win_y - y0))
[ "$dx" -ge 60 ] && [ "$dx" -le 100 ] && [ "$dy" -ge 40 ] && [ "$dy" -le 80 ] \
  || fail "dragging by the strip moved the window by ($dx, $dy), expected about (80, 60)"
! grep -q '^button 1 200 20$' "$log" || fail "the press on the drag area reached the program"

# The content moved with the window.
screenshot
expect_pixel $((win_x + 100)) $((win_y + 150)) FF0000 "red rectangle after the move"
close_probe
echo "ok"
