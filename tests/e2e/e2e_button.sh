#!/usr/bin/env bash
# A button in a real window: the pointer entering, a press and a release
# reach OnCommand as they do on the headless backend, and the looks change
# on the screen.
source "$(dirname "$0")/lib/e2e.sh" "$1"

# Whether the program's output, from line FROM on, holds exactly the lines
# WANT (one string) and nothing else.
lines_are() {
  why_not="it wrote: $(tail -n +"$1" "$log" | tr '\n' ' ')"
  [ "$(tail -n +"$1" "$log")" = "$2" ]
}

# Waits up to 10 s for the program's output, from line `from` on, to hold
# exactly these lines in this order (and nothing else).
expect_lines() {
  local from=$1
  shift
  local want
  want=$(printf '%s\n' "$@")
  wait_for 10 "these lines from line $from on: $(echo "$want" | tr '\n' ' ')" lines_are "$from" "$want"
}

# The window at its place with the button drawn in its normal look: the
# program moves the window after showing it. Sets x0, y0 to its corner.
button_shown() {
  window_position "$id"
  x0=$win_x
  y0=$win_y
  pixel_is $((x0 + 95)) $((y0 + 85)) FF0000
}

start_probe "$work/button.clp"
window_id "Brixel button probe" >/dev/null
id=$found_id
wait_for 10 "the button in its normal look in the placed window" button_shown

# Outside the button, then in: capture, focus, hover; the hover look shows.
# The pointer moves in steps, paced as a hand moves it.
xdotool mousemove $((x0 + 20)) $((y0 + 20))
wait_pixel $((x0 + 95)) $((y0 + 85)) FF0000 "normal look"
xdotool mousemove $((x0 + 70)) $((y0 + 90)) sleep 0.05 mousemove $((x0 + 80)) $((y0 + 90)) sleep 0.05 \
  mousemove $((x0 + 90)) $((y0 + 90)) sleep 0.05 mousemove $((x0 + 100)) $((y0 + 90)) sleep 0.05 \
  mousemove $((x0 + 150)) $((y0 + 100))
expect_lines 2 "command 16" "command 4" "command 1"
wait_pixel $((x0 + 95)) $((y0 + 85)) 00FF00 "hover look"

# Press and release over the button: a click.
xdotool mousedown 1
expect_lines 2 "command 16" "command 4" "command 1" "command 64"
wait_pixel $((x0 + 95)) $((y0 + 85)) 0000FF "pressed look"
xdotool mouseup 1
expect_lines 2 "command 16" "command 4" "command 1" "command 64" "command 128" "command 1024"

# Leaving gives up hover and capture.
xdotool mousemove $((x0 + 280)) $((y0 + 180))
expect_lines 2 "command 16" "command 4" "command 1" "command 64" "command 128" "command 1024" \
  "command 2" "command 32"

close_probe
echo ok
