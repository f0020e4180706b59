#!/usr/bin/env bash
# A disabled owner gets no input and stays behind its modal child.
here=$(dirname "$0")
source "$here/../../e2e/lib/e2e.sh" "$1"

start_probe modal
parent=$(window_id "Brixel probe")
child=$(window_id "Brixel probe child")
sleep 0.5
window_position "$parent"
px=$win_x
py=$win_y

screenshot
expect_pixel $((px + 200)) $((py + 150)) FFFF00 "the child covers the middle of the owner"

# Clicks on the owner reach nobody and do not bring it in front.
xdotool mousemove $((px + 60)) $((py + 150)) click 1
sleep 0.5
xdotool mousemove $((px + 380)) $((py + 280)) click 1
sleep 0.5
grep -q '^button' "$log" && fail "the disabled owner received a click"
screenshot
expect_pixel $((px + 200)) $((py + 150)) FFFF00 "the child is still in front"

# The child itself takes input.
window_position "$child"
xdotool mousemove $((win_x + 100)) $((win_y + 100)) click 1
wait_line '^child button 1 100 100$'
close_probe
echo "ok"
