#!/usr/bin/env bash
# A button in a real window: the pointer entering, a press and a release
# reach OnCommand as they do on the headless backend, and the looks change
# on the screen.
source "$(dirname "$0")/lib/e2e.sh" "$1"

# Waits up to 10 s for the program's output, from line `from` on, to hold
# exactly these lines in this order (and nothing else).
expect_lines() {
  local from=$1
  shift
  local want
  want=$(printf '%s\n' "$@")
  for _ in $(seq 1 100); do
    [ "$(tail -n +"$from" "$log")" = "$want" ] && return 0
    sleep 0.1
  done
  fail "expected from line $from: $(echo "$want" | tr '\n' ' ')"
}

start_probe "$work/button.clp"
id=$(window_id "Brixel button probe")
sleep 0.5
window_position "$id"
x0=$win_x
y0=$win_y

# Outside the button, then in: capture, focus, hover; the hover look shows.
xdotool mousemove $((x0 + 20)) $((y0 + 20))
sleep 0.2
wait_pixel $((x0 + 95)) $((y0 + 85)) FF0000 "normal look"
for step in 1 2 3 4; do
  xdotool mousemove $((x0 + 60 + 10 * step)) $((y0 + 90))
  sleep 0.05
done
xdotool mousemove $((x0 + 150)) $((y0 + 100))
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
