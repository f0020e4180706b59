#!/usr/bin/env bash
# The game screen as a window: the mode button cycles the three modes, the
# help screen opens over the game and Play closes it, the panel drags the
# window, the minimise button minimises it, and closing it ends the program
# with code 0.
here=$(dirname "$0")
source "$here/lib/e2e.sh" "$1"
# Every step below waits for what it expects to see; clicks need no pause.
click_settle=0

start_game
find_window Brixel 400x400
# Any key ends the intro, once the intro has the keyboard.
wait_active "$win_id"
xdotool key --clearmodifiers space
find_window Brixel 800x600
game_id=$win_id

# Mode button: Simple -> Advanced -> Computer -> Simple. Its caption and, in
# "Computer" mode, the score labels change.
mode_button="150x26+595+280"
labels="180x70+580+320"

# Two points on the mode button's face, clear of its caption and of the
# focus ring: the hover and pressed looks change them.
face="592,297 748,297"

# Takes screenshot NAME until the mode button and the score labels look
# the same in two in a row (the panel is drawn), the mode button shows its
# normal look as in the first screenshot (the click is handled: a slow
# program may show the pressed button for a while) and the mode button
# differs from screenshot FROM, if given.
panel_steady() {
  local name=$1 from=${2:-}
  [ -f "$work/$name.png" ] && mv "$work/$name.png" "$work/$name-last.png"
  screenshot "$name"
  [ -f "$work/$name-last.png" ] || return 1
  why_not="the panel is still changing"
  [ "$(region_diff "$name-last" "$name" "$mode_button")" -eq 0 ] || return 1
  [ "$(region_diff "$name-last" "$name" "$labels")" -eq 0 ] || return 1
  why_not="the mode button is blank"
  [ "$(convert "$work/$name.png" -crop "150x26+$((win_x + 595))+$((win_y + 280))" -format %k info:)" -gt 1 ] || return 1
  [ -n "$from" ] || return 0
  why_not="the mode button is not at rest"
  # shellcheck disable=SC2086
  [ "$(samples "$name" $face)" = "$(samples simple $face)" ] || return 1
  why_not="the mode button looks as in $from"
  [ "$(region_diff "$from" "$name" "$mode_button")" -gt 50 ]
}

point_at 700 500
wait_for 10 "the game screen's panel" panel_steady simple
previous=simple
for mode in advanced computer simple2; do
  click_at 670 292
  point_at 700 500
  wait_for 10 "a new mode caption ($mode)" panel_steady "$mode" "$previous"
  previous=$mode
done
[ "$(region_diff simple advanced "$mode_button")" -gt 50 ] || fail "no new caption for Advanced"
[ "$(region_diff advanced computer "$mode_button")" -gt 50 ] || fail "no new caption for Computer"
[ "$(region_diff computer simple2 "$mode_button")" -gt 50 ] || fail "no new caption back in Simple"
[ "$(region_diff advanced simple2 "$mode_button")" -gt 50 ] || fail "Simple looks like Advanced"
[ "$(region_diff simple simple2 "$labels")" -eq 0 ] || fail "the score labels did not come back"
[ "$(region_diff simple advanced "$labels")" -eq 0 ] || fail "the score labels changed in Advanced"
[ "$(region_diff advanced computer "$labels")" -gt 50 ] || fail "no computer score labels"

# Help: a 700 x 500 screen over the game; Play closes it.
click_at 722 17
game_x=$win_x
game_y=$win_y
find_window "Dialog window" 700x500
help_drawn() {
  screenshot help
  [ "$(samples help 350,250)" != "$(samples simple 350,250)" ]
}
wait_for 10 "the help screen's picture" help_drawn
click_at 585 457
help_closed() {
  ! xdotool search --onlyvisible --name '^Dialog window$' >/dev/null 2>&1
}
wait_for 10 "Play to close the help screen" help_closed
win_x=$game_x
win_y=$game_y

# Dragging the panel moves the window, as a person drags: press, several
# small moves, release.
window_position "$game_id"
x0=$win_x
y0=$win_y
screenshot predrag
drag_moves_window "$game_id" $((x0 + 600)) $((y0 + 240)) "the panel"
screenshot dragged
# The board moved with the window: the same picture at the new place.
convert "$work/predrag.png" -crop "300x300+$((x0 + 100))+$((y0 + 100))" +repage "$work/crop_a.png"
convert "$work/dragged.png" -crop "300x300+$((win_x + 100))+$((win_y + 100))" +repage "$work/crop_b.png"
board_shift=$(compare -metric AE "$work/crop_a.png" "$work/crop_b.png" null: 2>&1 || true)
[ "$board_shift" = "0" ] || fail "the board did not move with the window ($board_shift pixels differ)"

# Minimise.
click_at 752 17
wait_viewable "$game_id" no "the minimise button to hide the window"

# Closing the window ends the program normally. The window manager closes
# the window that has the keyboard.
xdotool windowactivate --sync "$game_id" 2>/dev/null || xdotool windowmap "$game_id"
wait_viewable "$game_id" yes "the window to come back"
wait_active "$game_id"
xdotool key --clearmodifiers alt+F4
wait_exit
[ "$exit_code" -eq 0 ] || fail "the program $app_end"
echo "ok"
