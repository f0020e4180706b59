#!/usr/bin/env bash
# What the program meets on a damaged installation: a "state.dat" of any
# bytes, an intro without its picture, a program folder without CLP/. Each
# time the game screen opens and the program keeps running.
here=$(dirname "$0")
source "$here/lib/e2e.sh" "$1"

skip_intro() {
  find_window Brixel 400x400
  sleep 0.3
  xdotool key --clearmodifiers space
}

# Checks that the program still runs, then ends it.
close_game() {
  kill -0 "$app_pid" 2>/dev/null || fail "$1: the program is gone"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# Damaged "state.dat": the game starts with a full board in "Simple" mode.
for size in 0 3 8 12 64 4096; do
  mkdir -p "$work/run"
  head -c "$size" /dev/urandom >"$work/run/state.dat"
  start_game
  skip_intro
  find_window Brixel 800x600
  sleep 0.5
  point_at 700 500
  screenshot damaged
  # shellcheck disable=SC2207
  cells=($(samples damaged $(board_points)))
  distinct=$(printf '%s\n' "${cells[@]}" | sort -u | wc -l)
  [ "$distinct" -eq "$piece_colours" ] || fail "state.dat of $size bytes: the board at ($win_x, $win_y) shows $distinct colours"
  close_game "state.dat of $size bytes"
  grep -v '^CRC error! ' "$log" | grep -q . && fail "state.dat of $size bytes: unexpected output"
done
rm -f "$work/run/state.dat"

# A program folder whose art lacks the intro picture: the intro stays black
# and hands over by itself after about three seconds.
bin_dir=$(dirname "$program")
mkdir -p "$work/nointro"
cp "$program" "$work/nointro/"
cp -r "$bin_dir/CLP" "$bin_dir/WAV" "$work/nointro/"
rm "$work/nointro/CLP/FORMS/intro.bmp"
start_game "$work/nointro/$(basename "$program")"
find_window Brixel 400x400
sleep 1.3
screenshot nointro
[ "$(samples nointro 200,200)" = "000000" ] || fail "the intro shows a picture it does not have"
find_window Brixel 800x600
close_game "no intro picture"

# No CLP folder at all: nothing is reported, the game screen opens with its
# background colour and no pieces.
mkdir -p "$work/bare"
cp "$program" "$work/bare/"
start_game "$work/bare/$(basename "$program")"
skip_intro
find_window Brixel 800x600
sleep 0.5
point_at 700 500
screenshot bare
# shellcheck disable=SC2207
cells=($(samples bare $(board_points)))
[ "$(printf '%s\n' "${cells[@]}" | sort -u)" = "A7D7FF" ] || fail "without art the board is not empty"
close_game "no CLP folder"
grep -q "Could not read clip" "$log" && fail "a missing CLP folder was reported"

echo "ok"
