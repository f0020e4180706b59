#!/usr/bin/env bash
# Runs a command in an X session of its own: a private Xvfb (2048 x 1536,
# 24 bits, no network) with the openbox window manager. End-to-end tests run
# through it, so that they never touch the developer's display and each can
# run beside the others.
# Usage: xsession.sh COMMAND [ARG...]; the command finds the window manager's
# process id in XSESSION_WM_PID.
# Exits with the command's code; 77 (skipped) when Xvfb or openbox is missing.
set -u

for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

xvfb_pid=""
wm_pid=""
display_file=$(mktemp)
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
  rm -f "$display_file" "${wm_ready:-}"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Xvfb picks a free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start"; exit 1; }
  sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb gave no display"; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

# The window manager is ready once it runs its start-up command, after it
# has taken over the screen's existing windows. Announcing itself on the root
# window is not enough: a window mapped during the rest of its start-up is
# never managed and stays unmapped, and a program waiting for its window to
# be mapped then waits for ever.
wm_ready=$(mktemp -u)
openbox --startup "touch $wm_ready" >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 1 600); do
  [ -e "$wm_ready" ] && break
  kill -0 "$wm_pid" 2>/dev/null || { echo "openbox ended at start-up"; exit 1; }
  sleep 0.05
done
[ -e "$wm_ready" ] || { echo "openbox did not start within 30 s"; exit 1; }
# For tests of a window manager that stops answering.
export XSESSION_WM_PID=$wm_pid

"$@"
exit $?
