#!/usr/bin/env bash
# The Windows program under wine, as a player first meets it: the intro, the
# game screen with a full board, a click that removes a block, a drag by the
# panel that moves the window, the options and top-ten screens opened and
# closed, and quitting through the exit screen, which
# writes "state.dat" and ends with code 0. Then a program folder whose name
# has characters outside the ANSI code page, which still finds the art, and
# one without CLP, where the game still opens.
# Usage: win32_smoke.sh PATH/brixel.exe  (WINEPREFIX and DISPLAY from the caller)
here=$(dirname "$0")
E2E_LAUNCHER=wine
export WINEDEBUG="${WINEDEBUG:--all}"
command -v wine >/dev/null || { echo "wine missing: skipped"; exit 77; }
source "$here/lib/e2e.sh" "$1"

# Wine starts slowly: windows get 60 s to come.
start_game
find_window Brixel 400x400 60
sleep 1.5
screenshot intro
[ "$(samples intro 200,200)" != "000000" ] || fail "the intro picture did not fade in"

xdotool key --clearmodifiers space
find_window Brixel 800x600 30
game_id=$win_id
sleep 0.5
# "New" deals the known board again; the pointer then rests on the panel, so
# that no block is lit.
click_at 610 50
point_at 700 500
sleep 0.5
screenshot before
declare -a before
read_board before before
distinct=$(printf '%s\n' "${before[@]}" | sort -u | wc -l)
[ "$distinct" -eq 5 ] || fail "the board shows $distinct different cell colours, expected 5"

# The lowest horizontal pair of the dealt board gets clicked; the board must
# change.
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

# Close button, "Yes" on the exit screen: code 0 and the settings stored.
click_at 782 17
find_window "Dialog window" 400x350 30
click_at 135 312
wait_exit 30
[ "$exit_code" -eq 0 ] || fail "the program ended with code $exit_code"
[ -f "$work/run/state.dat" ] || fail "no state.dat"

# A program folder named with characters outside the ANSI code page.
bin_dir=$(dirname "$program")
odd="$work/Brixel é ж"
mkdir -p "$odd"
cp "$program" "$odd/"
cp -r "$bin_dir/CLP" "$bin_dir/WAV" "$odd/"
rm -f "$work/run/state.dat"
start_game "$odd/$(basename "$program")"
find_window Brixel 400x400 60
sleep 1.5
screenshot odd
[ "$(samples odd 200,200)" != "000000" ] || fail "the intro found no art in $odd"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""

# No CLP folder, as on Linux: nothing is reported, the intro stays black and
# hands over, and the game screen opens without pieces.
mkdir -p "$work/bare"
cp "$program" "$work/bare/"
start_game "$work/bare/$(basename "$program")"
find_window Brixel 400x400 60
find_window Brixel 800x600 30
kill -0 "$app_pid" 2>/dev/null || fail "the program without CLP ended"
echo "ok"
