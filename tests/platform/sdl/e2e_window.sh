#!/usr/bin/env bash
# A real window shows the presented pattern where the program put it, and
# keys reach it as Windows virtual keys and character bytes.
here=$(dirname "$0")
source "$here/../../e2e/lib/e2e.sh" "$1"

start_probe
id=$(window_id "Brixel probe")
sleep 0.5
window_position "$id"
[ "$win_x" -eq 100 ] && [ "$win_y" -eq 100 ] || fail "window at ($win_x, $win_y), not (100, 100)"
eval "$(xdotool getwindowgeometry --shell "$id")"
[ "$WIDTH" -eq 400 ] && [ "$HEIGHT" -eq 300 ] || fail "window is ${WIDTH}x$HEIGHT, not 400x300"

screenshot
expect_pixel $((win_x + 100)) $((win_y + 150)) FF0000 "red rectangle"
expect_pixel $((win_x + 50)) $((win_y + 100)) FF0000 "red rectangle, top-left corner"
expect_pixel $((win_x + 149)) $((win_y + 199)) FF0000 "red rectangle, bottom-right corner"
expect_pixel $((win_x + 150)) $((win_y + 150)) 808080 "grey right of the red rectangle"
expect_pixel $((win_x + 250)) $((win_y + 150)) 00FF00 "green rectangle"
expect_pixel $((win_x + 10)) $((win_y + 10)) 000080 "drag strip"
expect_pixel $((win_x + 0)) $((win_y + 299)) 808080 "bottom-left corner"
expect_pixel $((win_x + 350)) $((win_y + 250)) 0000FF "rectangle presented by the second thread"

# A click into the window below the strip reaches the program and focuses it.
xdotool mousemove $((win_x + 200)) $((win_y + 250)) click 1
wait_line '^button 1 200 250$'
xdotool key --clearmodifiers a 7 F2 BackSpace Delete Home End Left Right Return
for line in 'key 65' 'char 97' 'key 55' 'char 55' 'key 113' 'key 8' 'char 8' 'key 46' \
            'key 36' 'key 35' 'key 37' 'key 39' 'key 13' 'char 13'; do
  wait_line "^$line\$"
done
# Key messages read the pointer position at the time they are handled.
xdotool mousemove $((win_x + 123)) $((win_y + 45)) key F2
wait_line '^pointer 123 45$'

# Minimise, then the program restores the window when asked, repainted.
# The window manager carries both out in its own time: each state is
# waited for, up to 10 s.
xdotool key --clearmodifiers m
wait_line '^minimised$'
wait_viewable "$id" no || fail "the window is still viewable after minimising"
kill -USR1 "$app_pid"
wait_line '^restored$'
wait_viewable "$id" yes || fail "the window did not come back"
window_position "$id"
wait_pixel $((win_x + 100)) $((win_y + 150)) FF0000 "red rectangle after restoring"

close_probe
echo "ok"
