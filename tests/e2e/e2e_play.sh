#!/usr/bin/env bash
# The player's first minute: the intro hands over on a click, the game
# screen shows a full board, a pair under the pointer lights up, releasing
# the button removes it and the pieces above fall, and Undo brings the board
# back.
here=$(dirname "$0")
source "$here/lib/e2e.sh" "$1"

start_game
find_window Brixel 400x400
sleep 1.3
screenshot intro
[ "$(samples intro 200,200)" != "000000" ] || fail "the intro picture did not fade in"

# A click ends the intro at once. Its release lands on the new game screen
# and may take a block there: a new game starts from a full board.
click_at 200 200
find_window Brixel 800x600
sleep 0.3
click_at 610 50
point_at 700 500
screenshot before
declare -a before
read_board before before
distinct=$(printf '%s\n' "${before[@]}" | sort -u | wc -l)
[ "$distinct" -eq 5 ] || fail "the board shows $distinct different cell colours, expected 5 piece colours"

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

# Hover: both pieces show their highlighted look.
point_at "$px" "$py"
xdotool mousemove_relative -- 1 0
sleep 0.4
screenshot hover
read -r h1 h2 <<<"$(samples hover $px,$py $((px + 35)),$py)"
i=$((pr * 15 + pc))
[ "$h1" != "${before[$i]}" ] && [ "$h2" != "${before[$((i + 1))]}" ] \
  || fail "the pair at ($pc, $pr) is not highlighted under the pointer"

# Release: the pair goes, the pieces above fall one row, the top cells of
# both columns are empty.
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
sleep 1.5
point_at 700 500
sleep 0.3
screenshot after
declare -a after
read_board after after
for c in $pc $((pc + 1)); do
  for r in $(seq 1 "$pr"); do
    [ "${after[$((r * 15 + c))]}" = "${before[$(((r - 1) * 15 + c))]}" ] \
      || fail "cell ($c, $r) does not show the piece that was above it"
  done
  for r in $(seq $((pr + 1)) 14); do
    [ "${after[$((r * 15 + c))]}" = "${before[$((r * 15 + c))]}" ] \
      || fail "cell ($c, $r) below the pair changed"
  done
done
[ "${after[$pc]}" = "${after[$((pc + 1))]}" ] || fail "the emptied top cells differ"
for colour in "${before[@]}"; do
  [ "$colour" != "${after[$pc]}" ] || fail "the top cell of column $pc is not empty"
done

# Undo: the dealt board again.
click_at 596 188
point_at 700 500
sleep 0.3
screenshot undone
declare -a undone
read_board undone undone
[ "${undone[*]}" = "${before[*]}" ] || fail "Undo did not bring the board back"

echo "ok"
