#!/usr/bin/env bash
# The player's first minute: the intro hands over on a click, the game
# screen shows a full board, a pair under the pointer lights up, releasing
# the button removes it and the pieces above fall, and Undo brings the board
# back.
here=$(dirname "$0")
source "$here/lib/e2e.sh" "$1"
# Every step below waits for what it expects to see; clicks need no pause.
click_settle=0

start_game
find_window Brixel 400x400

# The intro picture fades in from black while the intro window is shown.
intro_shown() {
  screenshot intro
  window_shown Brixel 400x400 || { why_not="the intro window is gone"; return 1; }
  [ "$(samples intro 200,200)" != "000000" ]
}
wait_for 10 "the intro picture to fade in" intro_shown

# Number of different colours among the cells of the named board array.
colours() {
  local -n board_cells=$1
  printf '%s\n' "${board_cells[@]}" | sort -u | wc -l
}

# A steady board of every piece colour: the game screen has drawn it.
board_drawn() {
  board_steady dealt dealt || return 1
  why_not="the board shows $(colours dealt) colours"
  [ "$(colours dealt)" -ge "$piece_colours" ]
}

# A steady board other than the one drawn first, every cell a piece.
board_dealt_anew() {
  board_steady before before || return 1
  why_not="the board is the one shown before"
  [ "${before[*]}" != "${dealt[*]}" ] || return 1
  why_not="the board shows $(colours before) different cell colours, expected $piece_colours piece colours"
  [ "$(colours before)" -eq "$piece_colours" ]
}

# A click ends the intro at once. Its release lands on the new game screen
# and may take a block there: "New" deals a full board.
click_at 200 200
find_window Brixel 800x600
declare -a dealt before
board_last=""
wait_for 10 "the game screen's board" board_drawn
click_at 610 50
point_at 700 500
board_last=""
wait_for 10 "a new full board after New" board_dealt_anew

# Colour of cell (c, r) on the dealt board; none outside the board.
cell() {
  if [ "$1" -lt 0 ] || [ "$1" -gt 14 ] || [ "$2" -lt 0 ] || [ "$2" -gt 14 ]; then
    echo none
  else
    echo "${before[$(($2 * 15 + $1))]}"
  fi
}

# A block of exactly two, side by side, below the top row.
pair=""
for r in $(seq 1 14); do
  for c in $(seq 0 13); do
    colour=$(cell "$c" "$r")
    [ "$(cell $((c + 1)) "$r")" = "$colour" ] || continue
    alone=1
    for n in "$((c - 1)) $r" "$((c + 2)) $r" "$c $((r - 1))" "$c $((r + 1))" \
             "$((c + 1)) $((r - 1))" "$((c + 1)) $((r + 1))"; do
      # shellcheck disable=SC2086
      [ "$(cell $n)" = "$colour" ] && alone=0
    done
    if [ "$alone" -eq 1 ]; then
      pair="$c $r"
      break 2
    fi
  done
done
[ -n "$pair" ] || fail "no horizontal pair on the board"
read -r pc pr <<<"$pair"
px=$((pc * 35 + 33))
py=$((pr * 35 + 32))
i=$((pr * 15 + pc))

# Hover: both pieces show their highlighted look.
pair_lit() {
  screenshot hover
  read -r h1 h2 <<<"$(samples hover $px,$py $((px + 35)),$py)"
  [ "$h1" != "${before[$i]}" ] && [ "$h2" != "${before[$((i + 1))]}" ]
}
point_at "$px" "$py"
xdotool mousemove_relative -- 1 0
wait_for 10 "the pair at ($pc, $pr) to light up under the pointer" pair_lit

# Release: the pair goes, the pieces above fall one row, the top cells of
# both columns are empty; the board then stays so.
removal_shown() {
  board_steady after after || return 1
  local c r colour
  for c in $pc $((pc + 1)); do
    for r in $(seq 1 "$pr"); do
      why_not="cell ($c, $r) does not show the piece that was above it"
      [ "${after[$((r * 15 + c))]}" = "${before[$(((r - 1) * 15 + c))]}" ] || return 1
    done
    for r in $(seq $((pr + 1)) 14); do
      why_not="cell ($c, $r) below the pair changed"
      [ "${after[$((r * 15 + c))]}" = "${before[$((r * 15 + c))]}" ] || return 1
    done
  done
  why_not="the emptied top cells differ"
  [ "${after[$pc]}" = "${after[$((pc + 1))]}" ] || return 1
  why_not="the top cell of column $pc is not empty"
  for colour in "${before[@]}"; do
    [ "$colour" != "${after[$pc]}" ] || return 1
  done
}
# The press is held as long as a hand holds it.
xdotool mousedown 1 sleep 0.1 mouseup 1
point_at 700 500
declare -a after
board_last=""
wait_for 10 "the pair to go and the pieces above it to fall" removal_shown

# Undo: the dealt board again.
undone_shown() {
  screenshot undone
  read_board undone undone
  [ "${undone[*]}" = "${before[*]}" ]
}
click_at 596 188
point_at 700 500
declare -a undone
wait_for 10 "Undo to bring the dealt board back" undone_shown

echo "ok"
