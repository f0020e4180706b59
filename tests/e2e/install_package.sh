#!/usr/bin/env bash
# The .deb as a player meets it, on this machine: installed with dpkg, its
# desktop entry and AppStream metadata validated, the game started from its
# desktop entry with a fresh HOME in an empty folder, the intro and the game
# screen checked, the game quit through the exit screen, the data files
# looked for; a data folder that cannot be made (a file in its place, a
# read-only home) ends the game with a message box and code 1; then the
# package removed and nothing of it left but the player's folder.
#
# Usage: install_package.sh PACKAGE.deb
# As root in the test script's X server (scripts/test.sh runs it under CI).
# It refuses to touch a brixel package installed before it.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh" /usr/games/brixel
deb=$(realpath "${1:-}" 2>/dev/null || true)
[ -f "$deb" ] || { echo "usage: install_package.sh PACKAGE.deb"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "install_package.sh: dpkg needs root"; exit 2; }
if dpkg-query -W -f='${Status}' brixel 2>/dev/null | grep -q 'ok installed'; then
  echo "install_package.sh: a brixel package is installed already; it is left alone"
  exit 2
fi

app_id=org.example.brixel
desktop_file=/usr/share/applications/$app_id.desktop
metainfo_file=/usr/share/metainfo/$app_id.metainfo.xml

# However the script ends, the package leaves again.
remove_package() {
  if dpkg-query -W -f='${Status}' brixel 2>/dev/null | grep -q 'ok installed'; then
    dpkg --purge brixel >/dev/null 2>&1 || true
  fi
}
trap 'e2e_end; remove_package' EXIT

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
mapfile -t package_paths < <(dpkg -L brixel)
[ -x /usr/games/brixel ] || fail "no /usr/games/brixel"

desktop-file-validate "$desktop_file" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$metainfo_file" >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "the metainfo does not validate"; }

# The command of the desktop entry, without field codes.
launch=$(sed -n 's/^Exec=//p' "$desktop_file" | sed 's/ %[a-zA-Z]//g')
[ -n "$launch" ] || fail "the desktop entry has no Exec line"

# Starts the desktop entry's command as a session launcher would, with only
# the session's variables: this HOME, in this folder, and a runtime folder of
# the session's own (without one, the sound server's client library keeps
# its runtime link in ~/.config/pulse). No audio driver is chosen, so the
# game meets whatever this machine has (CI: no sound device).
start_installed() {
  local home="$1" folder="$2" runtime="$work/runtime-${run_as:-root}"
  mkdir -p "$runtime"
  [ -n "${run_as:-}" ] && chown "$run_as" "$runtime"
  chmod 700 "$runtime"
  (cd "$folder" && exec env -i DISPLAY="$DISPLAY" ${XAUTHORITY:+XAUTHORITY="$XAUTHORITY"} \
    HOME="$home" XDG_RUNTIME_DIR="$runtime" PATH=/usr/local/bin:/usr/bin:/bin:/usr/games \
    ${run_as:+setpriv --reuid="$(id -u "$run_as")" --regid="$(id -g "$run_as")" --clear-groups} $launch >"$log" 2>&1) &
  app_pid=$!
}

# The program's message box has an empty title; Return on it presses OK.
# Tries each such window until the program has ended (up to 10 s).
dismiss_message_box() {
  local root id
  root=$(xwininfo -root -int | awk '/Window id/ {print $4}')
  for _ in $(seq 1 20); do
    kill -0 "$app_pid" 2>/dev/null || return 0
    for id in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
      [ "$id" = "$root" ] && continue
      xdotool windowfocus "$id" key Return 2>/dev/null || true
      sleep 0.1
      kill -0 "$app_pid" 2>/dev/null || return 0
    done
    sleep 0.4
  done
}

# Sorted list of everything below a folder, relative to it.
tree_of() { (cd "$1" && find . -mindepth 1 | sort); }

home="$work/home"
folder="$work/folder"
mkdir -p "$home" "$folder"
start_installed "$home" "$folder"

# The intro shows its picture (so the installed art was found), then a key
# ends it (a click would end it too, but its release would land on the
# board) and the game screen deals a board of every piece colour.
find_window Brixel 400x400
for _ in $(seq 1 20); do
  screenshot intro
  [ "$(samples intro 200,200)" != "000000" ] && break
  sleep 0.1
done
[ "$(samples intro 200,200)" != "000000" ] || fail "the intro shows no picture"
xdotool key --clearmodifiers space
find_window Brixel 800x600
sleep 0.5
point_at 700 500
screenshot game
# shellcheck disable=SC2207
cells=($(samples game $(board_points)))
[ "$(printf '%s\n' "${cells[@]}" | sort -u | wc -l)" -eq "$piece_colours" ] || fail "the board does not show $piece_colours colours"
[ -n "${KEEP_SCREENS:-}" ] && cp "$work/game.png" "$KEEP_SCREENS/"

# A button's hover sound tries the audio device; quitting through the exit
# screen stores the settings.
point_at 673 104
point_at 719 152
click_at 782 17
find_window "Dialog window" 400x350
click_at 135 312
wait_exit 10
[ "$exit_code" -eq 0 ] || fail "the installed game ended with code $exit_code"
[ -s "$log" ] && fail "the installed game printed something"

[ "$(tree_of "$folder")" = "" ] || fail "files were written to the working folder: $(tree_of "$folder")"
expected=$(printf '%s\n' ./.local ./.local/share ./.local/share/brixel ./.local/share/brixel/state.dat \
  ./.local/share/brixel/state.dat.lock)
[ "$(tree_of "$home")" = "$expected" ] || fail "HOME holds: $(tree_of "$home" | tr '\n' ' ')"
[ "$(stat -c %a "$home/.local/share/brixel")" = 700 ] || fail "the data folder is open to others"

# A file where the data folder should be: a message box, code 1, nothing
# written anywhere.
e2e_context="a file in the data folder's place"
bad_home="$work/bad_home"
mkdir -p "$bad_home/.local/share"
echo "not a folder" >"$bad_home/.local/share/brixel"
start_installed "$bad_home" "$folder"
dismiss_message_box
wait_exit 5
[ "$exit_code" -eq 1 ] || fail "ended with code $exit_code"
[ "$(tree_of "$bad_home")" = "$(printf '%s\n' ./.local ./.local/share ./.local/share/brixel)" ] \
  || fail "HOME holds: $(tree_of "$bad_home" | tr '\n' ' ')"
[ "$(tree_of "$folder")" = "" ] || fail "files were written to the working folder"

# A read-only home, for a user whom permissions stop (not root).
e2e_context="a read-only home"
if id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  chmod 755 "$work"
  ro_home="$work/ro_home"
  mkdir -p "$ro_home"
  chmod 555 "$ro_home"
  run_as=nobody start_installed "$ro_home" "$ro_home"
  dismiss_message_box
  wait_exit 5
  [ "$exit_code" -eq 1 ] || fail "ended with code $exit_code"
  [ "$(tree_of "$ro_home")" = "" ] || fail "HOME holds: $(tree_of "$ro_home" | tr '\n' ' ')"
fi
e2e_context=""

# Removal leaves nothing of the package; the player's files stay.
dpkg --purge brixel >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge failed"; }
for path in "${package_paths[@]}"; do
  if [ -e "$path" ] && [ ! -d "$path" ]; then fail "$path is left after removal"; fi
done
for path in /usr/share/brixel /usr/share/doc/brixel; do
  [ -e "$path" ] && fail "$path is left after removal"
done
[ -f "$home/.local/share/brixel/state.dat" ] || fail "removal took the player's state.dat"

echo "ok"
