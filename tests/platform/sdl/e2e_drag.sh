#!/usr/bin/env bash
# The player moves the window by its drag area, and only by it.
here=$(dirname "$0")
source "$here/../../e2e/lib/e2e.sh" "$1"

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
drag_moves_window "$id" $((x0 + 200)) $((y0 + 20)) "by the strip" '^hit caption$'
! grep -q '^button 1 200 20$' "$log" || fail "the press on the drag area reached the program"

# The content moved with the window.
screenshot
expect_pixel $((win_x + 100)) $((win_y + 150)) FF0000 "red rectangle after the move"
close_probe
echo "ok"
