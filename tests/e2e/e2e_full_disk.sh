#!/usr/bin/env bash
# Saves that cannot be stored, as a player meets them: the game works in a
# small file system of its own, first full, then read-only. The first removal
# of a game cannot store the statistics and quitting cannot store the
# settings: each time a message box comes, the game goes on after it, and no
# file is damaged or left half-written. Mounting needs root (CI runs as
# root); elsewhere the script is skipped.
here=$(dirname "$0")
source "$here/lib/e2e.sh" "$1"

[ "$(id -u)" -eq 0 ] || { echo "not root: skipped"; exit 77; }
mkdir -p "$work/run"
mount -t tmpfs -o size=256k tmpfs "$work/run" 2>/dev/null || { echo "cannot mount a tmpfs: skipped"; exit 77; }
# The program leaves the file system before it is unmounted, and it is
# unmounted before the scratch folder is removed.
unmount() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
  fi
  umount "$work/run" 2>/dev/null || true
}
trap 'unmount; e2e_end' EXIT

# Waits up to 10 s for a visible dialog window (the message box, which a
# helper process of the program shows) while the program runs. Sets box_id.
wait_message_box() {
  local id
  box_id=""
  for _ in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || fail "$1: the program ended"
    for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
      xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG || continue
      box_id=$id
      return 0
    done
    sleep 0.1
  done
  fail "$1: no message box came"
}

# Closes the message box with its default button and waits until it is gone.
close_message_box() {
  xdotool windowactivate --sync "$box_id" key --clearmodifiers Return 2>/dev/null || true
  wait_viewable "$box_id" no || fail "$1: the message box stays open"
}

# One game: the first removal of a pair, then quitting through the exit
# screen. CASE names the file system's state; with BOXES=yes each save is
# expected to fail and bring a message box.
play_and_quit() {
  e2e_context=$1
  local boxes=$2
  start_game
  find_window Brixel 400x400
  click_at 200 200
  find_window Brixel 800x600
  point_at 700 500
  screenshot board
  declare -a cells
  read_board board cells
  local i pair=""
  for i in $(seq 0 223); do
    [ $((i % 15)) -lt 14 ] && [ "${cells[$i]}" = "${cells[$((i + 1))]}" ] && { pair=$i; break; }
  done
  [ -n "$pair" ] || fail "no pair on the board"
  click_at $(((pair % 15) * 35 + 33)) $(((pair / 15) * 35 + 32))
  if [ "$boxes" = yes ]; then
    wait_message_box "the statistics"
    close_message_box "the statistics"
  fi
  # The game goes on: the close button opens the exit screen, Yes ends it.
  click_at 782 17
  find_window "Dialog window" 400x350
  xdotool key --clearmodifiers Return
  if [ "$boxes" = yes ]; then
    wait_message_box "the settings"
    close_message_box "the settings"
  fi
  wait_exit 10
  [ "$exit_code" -eq 0 ] || fail "the game ended with code $exit_code"
}

# The folder's files but the filler and the lock files, with their checksums.
files() {
  (cd "$work/run" && find . -type f ! -name fill ! -name '*.lock' -exec md5sum {} + | sort)
}

# A game that stores its statistics and settings.
play_and_quit "a folder with room" no
before=$(files)
echo "$before" | grep -q stats.dat || fail "the first game stored no statistics"
echo "$before" | grep -q state.dat || fail "the first game stored no settings"

# A full disk.
head -c 1M /dev/zero >"$work/run/fill" 2>/dev/null || true
play_and_quit "a full disk" yes
[ "$(files)" = "$before" ] || fail "the files changed: $(files)"

# A read-only folder.
rm -f "$work/run/fill"
mount -o remount,ro "$work/run" || fail "cannot make the folder read-only"
play_and_quit "a read-only folder" yes
[ "$(files)" = "$before" ] || fail "the files changed: $(files)"
echo "ok"
