#!/usr/bin/env bash
# The Windows game as a player gets it: the ZIP unzipped into a fresh folder
# and started from there under wine. The intro, the game screen with a full
# board, a click that removes a block, a drag by the panel that moves the
# window, the options and top-ten screens opened and closed, and quitting
# through the exit screen, which writes "state.dat" and ends with code 0.
# Then the same ZIP unzipped into folders named in Greek and in Chinese
# (outside the ANSI code page), started there as a double click starts it:
# it finds its art, removes a block and keeps "state.dat" in that folder.
# Last, a copy without CLP, where the game still opens.
# Usage: win32_smoke.sh PATH/brixel-VERSION-winNN.zip  (WINEPREFIX and DISPLAY
# from the caller; CMAKE names the cmake program that unpacks the ZIP)
here=$(dirname "$0")
E2E_LAUNCHER=wine
export WINEDEBUG="${WINEDEBUG:--all}"
command -v wine >/dev/null || { echo "wine missing: skipped"; exit 77; }
zip=$(realpath "$1")
top=$(basename "$zip" .zip)
source "$here/lib/e2e.sh" "$zip"

# Unpacks the ZIP into the folder, which it makes.
unpack() {
  mkdir -p "$1"
  (cd "$1" && "${CMAKE:-cmake}" -E tar xf "$zip") || fail "could not unzip into $1"
  [ -f "$1/$top/brixel.exe" ] || fail "no $top/brixel.exe in the ZIP unzipped into $1"
}
[ -f "$zip" ] || fail "no package $zip"
unpack "$work/fresh"
program="$work/fresh/$top/brixel.exe"

# Starts the game in its own folder, as a double click does; it keeps its
# data files there.
start_in_folder() {
  (cd "$(dirname "$1")" && BRIXEL_SEED=7 exec wine "$1" >"$log" 2>&1) &
  app_pid=$!
}

# With the game screen found: deals the known board again ("New"), clicks the
# lowest horizontal pair and checks that the board changed.
remove_a_block() {
  click_at 610 50
  point_at 700 500
  sleep 0.5
  screenshot before
  declare -a before
  read_board before before
  distinct=$(printf '%s\n' "${before[@]}" | sort -u | wc -l)
  [ "$distinct" -eq "$piece_colours" ] || fail "the board shows $distinct different cell colours, expected $piece_colours"
  target=$(printf '%s\n' "${before[@]}" | awk '{ cell[NR - 1] = $0 }
    END { for (i = 223; i >= 0; i--) if (i % 15 < 14 && cell[i] == cell[i + 1]) { print i % 15, int(i / 15); exit } }')
  [ -n "$target" ] || fail "no pair on the dealt board"
  read -r tc tr <<<"$target"
  click_at $((tc * 35 + 33)) $((tr * 35 + 32))
  point_at 700 500
  sleep 1.5
  screenshot after
  declare -a after
  read_board after after
  [ "${after[*]}" != "${before[*]}" ] || fail "clicking the pair at ($tc, $tr) changed nothing"
}

# Close button, "Yes" on the exit screen: code 0 and the settings stored in
# the given folder.
quit_through_exit_screen() {
  window_position "$game_id"
  click_at 782 17
  find_window "Dialog window" 400x350 30
  click_at 135 312
  wait_exit 30
  [ "$exit_code" -eq 0 ] || fail "the program ended with code $exit_code"
  [ -f "$1/state.dat" ] || fail "no state.dat in $1"
}

# With the program started: the intro fades in its picture (the art was
# found), and Space hands over to the game screen (game_id). Wine starts
# slowly: the first window gets 60 s to come.
intro_then_game() {
  find_window Brixel 400x400 60
  sleep 1.5
  screenshot intro
  [ "$(samples intro 200,200)" != "000000" ] || fail "the intro picture did not fade in"
  xdotool key --clearmodifiers space
  find_window Brixel 800x600 30
  game_id=$win_id
  sleep 0.5
}

start_game
intro_then_game
remove_a_block

# Dragging the panel moves the window.
window_position "$game_id"
drag_moves_window "$game_id" $((win_x + 600)) $((win_y + 240)) "the panel"

# Options and top ten open over the game with their sizes and close by their
# buttons (the screenshots stay with KEEP_SCREENS for comparing layouts).
click_at 673 104
find_window "Dialog window" 400x500 30
sleep 0.5
screenshot options
click_at 135 462
wait_window_gone "Dialog window" 400x500 30
window_position "$game_id"
click_at 719 152
find_window "Dialog window" 450x500 30
sleep 0.5
screenshot topten
click_at 105 462
wait_window_gone "Dialog window" 450x500 30
window_position "$game_id"

quit_through_exit_screen "$work/run"

# The ZIP unzipped into folders named in Greek and in Chinese, each game
# started and working there.
for folder in "Παιχνίδια" "游戏"; do
  e2e_context="$folder"
  unpack "$work/$folder"
  game_dir="$work/$folder/$top"
  start_in_folder "$game_dir/brixel.exe"
  intro_then_game
  remove_a_block
  quit_through_exit_screen "$game_dir"
done
e2e_context=""

# No CLP folder, as on Linux: nothing is reported, the intro stays black and
# hands over, and the game screen opens without pieces.
mkdir -p "$work/bare"
cp "$program" "$work/bare/"
start_game "$work/bare/$(basename "$program")"
find_window Brixel 400x400 60
find_window Brixel 800x600 30
kill -0 "$app_pid" 2>/dev/null || fail "the program without CLP ended"
echo "ok"
