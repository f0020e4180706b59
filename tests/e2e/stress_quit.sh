#!/usr/bin/env bash
# Quitting, the intro-to-game changeover and the secondary screens' close
# paths, many times over while busy loops keep every CPU loaded, so that
# races between the program's threads and the X server show.
# Usage: stress_quit.sh PROGRAM [COUNT [LOOPS]]
#   COUNT cycles of each path (default 20) beside LOOPS busy loops (default
#   one per CPU; 0 runs the paths on an idle machine)
#   a  intro ended by a click, then close button and "Yes"
#   b  a click as soon as the intro shows (the changeover under load), then quit
#   c  help, top ten (with its clear question answered "Ok") and options
#      opened and closed by their buttons, then quit
# Every cycle runs in a fresh working folder and must end with code 0, no
# output from the program and "state.dat" written. A failed cycle is
# reported with the program's output and the script goes on; it ends
# non-zero if any failed, after the line "N passed, M failed".
source "$(dirname "$0")/lib/e2e.sh" "$1"
count="${2:-20}"
loops="${3:-$(nproc)}"
[[ "$count" =~ ^[0-9]+$ ]] || { echo "COUNT must be a whole number, not '$count'"; exit 2; }
[[ "$loops" =~ ^[0-9]+$ ]] || { echo "LOOPS must be a whole number, not '$loops'"; exit 2; }

# Every wait below is for a condition; clicks need no pause after them.
click_settle=0
# Seconds the program may take to end after "Yes" under full load.
exit_wait=20

# Positions in window units, taken from the screens' layouts: the game
# screen's title and panel buttons, the help screen's "Play", the top-ten
# screen's "Close" and "Clear", and the left button ("Yes", "Ok") of the
# 400-wide questions and the options screen.
close_button="782 17"
help_button="722 17"
scores_button="719 152"
options_button="673 104"
help_play="585 457"
scores_close="105 462"
scores_clear="345 462"
question_yes="135 312"
options_ok="135 462"

# The busy loops. Each also ends by itself once this script is gone, should
# the script be killed without its exit trap.
for _ in $(seq 1 "$loops"); do
  (
    while kill -0 $$ 2>/dev/null; do
      for ((i = 0; i < 20000; i++)); do :; done
    done
  ) &
  e2e_background+=($!)
done

# The intro, ended by a click once it has settled or at once; then the game
# screen, found and kept as win_x, win_y.
through_intro() {
  if [ "$1" = settled ]; then
    find_window Brixel 400x400
    click_at 200 200
  else
    wait_window Brixel 400x400 || window_missing Brixel 400x400
    xdotool mousemove $((win_x + 200)) $((win_y + 200)) click 1
  fi
  find_window Brixel 800x600
  game_x=$win_x
  game_y=$win_y
}

# Clicks a window-relative point of the game screen.
click_game() {
  win_x=$game_x
  win_y=$game_y
  click_at "$1" "$2"
}

# A secondary screen of this size opened by a game screen button and closed
# by its own button at a point of it.
open_and_close() {
  # shellcheck disable=SC2086
  click_game $1
  find_window "Dialog window" "$2"
  # shellcheck disable=SC2086
  click_at $3
  wait_window_gone "Dialog window" "$2"
}

secondary_screens() {
  open_and_close "$help_button" 700x500 "$help_play"

  # shellcheck disable=SC2086
  click_game $scores_button
  find_window "Dialog window" 450x500
  local scores_x=$win_x scores_y=$win_y
  # shellcheck disable=SC2086
  click_at $scores_clear
  find_window "Dialog window" 400x350
  # shellcheck disable=SC2086
  click_at $question_yes
  wait_window_gone "Dialog window" 400x350
  [ -f "$work/run/table.dat" ] || fail "clearing the records wrote no table.dat"
  win_x=$scores_x
  win_y=$scores_y
  # shellcheck disable=SC2086
  click_at $scores_close
  wait_window_gone "Dialog window" 450x500

  open_and_close "$options_button" 400x500 "$options_ok"
}

# Close button, "Yes"; then the program must end with code 0, silently,
# having written "state.dat".
quit_game() {
  # shellcheck disable=SC2086
  click_game $close_button
  find_window "Dialog window" 400x350
  # shellcheck disable=SC2086
  click_at $question_yes
  wait_exit "$exit_wait"
  [ "$exit_code" -eq 0 ] || fail "the program $app_end"
  if grep -q -E 'X Error|BadWindow|Resource deadlock' "$log"; then
    fail "an X error"
  fi
  if [ -s "$log" ]; then
    fail "unexpected output"
  fi
  [ -f "$work/run/state.dat" ] || fail "no state.dat"
}

# One cycle of a path, in a subshell of its own: a failure ends only it.
cycle() {
  local n="$1" path="$2"
  e2e_begin
  e2e_context="cycle $n, path $path"
  start_game
  case "$path" in
    a) through_intro settled ;;
    b) through_intro at-once ;;
    c) through_intro settled
       secondary_screens ;;
  esac
  quit_game
}

passed=0
failed=0
started=$SECONDS
for n in $(seq 1 "$count"); do
  for path in a b c; do
    set +e
    (set -e; cycle "$n" "$path")
    status=$?
    set -e
    if [ "$status" -eq 0 ]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
    fi
  done
done
echo "$((SECONDS - started)) s for $count cycles of each path"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
