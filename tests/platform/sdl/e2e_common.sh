# Shared by the end-to-end scripts: start the probe, read the screen.
# Usage: source e2e_common.sh PROBE [probe arguments]
set -euo pipefail

[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
for tool in xdotool import convert xwininfo; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

probe_bin="$1"
shift
work=$(mktemp -d)
log="$work/probe.log"
probe_pid=""
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- probe output"
  cat "$log" || true
  exit 1
}

# Waits up to 10 s for a line matching the pattern in the probe's output.
wait_line() {
  for _ in $(seq 1 100); do
    grep -q -- "$1" "$log" && return 0
    sleep 0.1
  done
  fail "the probe never wrote '$1'"
}

start_probe() {
  SDL_AUDIODRIVER=dummy "$probe_bin" "$@" >"$log" 2>&1 &
  probe_pid=$!
  wait_line '^ready'
}

# The X id of the visible window with this exact title.
window_id() {
  local id
  id=$(xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
  [ -n "$id" ] || fail "no window named $1"
  echo "$id"
}

# Sets win_x, win_y to the top-left corner of the window on the screen.
window_position() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  win_x=$X
  win_y=$Y
}

# Takes a screenshot of the whole screen.
screenshot() {
  import -window root "$work/screen.png"
}

# Colour of a screen pixel in the last screenshot as RRGGBB.
pixel() {
  convert "$work/screen.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6
}

expect_pixel() {
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "pixel ($1, $2) is $got, expected $3 ($4)"
}

# Ends the probe by Escape and checks that it exited with code 0.
close_probe() {
  xdotool key --clearmodifiers Escape
  local status=0
  for _ in $(seq 1 50); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$probe_pid" || status=$?
  probe_pid=""
  [ "$status" -eq 0 ] || fail "the probe ended with code $status"
}
