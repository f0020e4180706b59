#!/usr/bin/env bash
# The game when the window manager stops answering before the game's first
# window is shown (openbox stopped with SIGSTOP): the game must not wait for
# ever for its window to be mapped. Within the bound it says so on the error
# stream and goes on: the intro runs out and the game screen is made, the
# window manager stopped all the while; once the window manager answers again
# the game's window is shown, and SIGTERM ends the game with code 0.
# Run through xsession.sh, which gives the window manager's pid.
# Usage: stopped_wm.sh PROGRAM
set -euo pipefail

[ -n "${DISPLAY:-}" ] && [ -n "${XSESSION_WM_PID:-}" ] || { echo "no X session: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "xdotool missing: skipped"; exit 77; }

program=$(realpath "$1")
work=$(mktemp -d)
log="$work/err"
app_pid=""
cleanup() {
  # A stopped window manager would not end when the session ends it.
  kill -CONT "$XSESSION_WM_PID" 2>/dev/null || true
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "FAIL: $*"
  echo "--- error stream"
  cat "$log" || true
  exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits up to 30 s for the error stream to hold COUNT lines of the map
# wait's report; sets waited to the milliseconds since START it took.
wait_reports() {
  local count=$1 start=$2
  for _ in $(seq 1 300); do
    if [ "$(grep -c 'has not mapped the window' "$log" || true)" -ge "$count" ]; then
      waited=$(($(now_ms) - start))
      return 0
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "the game ended"
    sleep 0.1
  done
  fail "no report $count of the map wait within 30 s"
}

kill -STOP "$XSESSION_WM_PID"
mkdir -p "$work/run"
start=$(now_ms)
(cd "$work/run" && SDL_AUDIODRIVER=dummy exec "$program" >"$work/out" 2>"$log") &
app_pid=$!

# The intro's window: SDL waits for it to be mapped. The bound is 3 s; the
# margin is for a loaded machine.
wait_reports 1 "$start"
echo "intro window: went on after $waited ms"
[ "$waited" -le 10000 ] || fail "the wait for the intro's window lasted $waited ms"
# The game screen's window, made once the intro ran out (about 3 s): the
# message loop went on with the window manager stopped.
wait_reports 2 "$(now_ms)"
echo "game window: went on after $waited ms more"
[ "$waited" -le 15000 ] || fail "the intro and the game window's wait took $waited ms"

kill -CONT "$XSESSION_WM_PID"
shown=""
for _ in $(seq 1 100); do
  shown=$(xdotool search --onlyvisible --name '^Brixel$' 2>/dev/null || true)
  [ -n "$shown" ] && break
  sleep 0.1
done
[ -n "$shown" ] || fail "the game's window was not shown within 10 s of the window manager's return"
echo "game window shown once the window manager answered"

kill -TERM "$app_pid"
for _ in $(seq 1 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "SIGTERM did not end the game within 10 s"
set +e
wait "$app_pid"
code=$?
set -e
app_pid=""
[ "$code" -eq 0 ] || fail "exit code $code after SIGTERM"
echo "PASS"
