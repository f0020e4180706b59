#!/usr/bin/env bash
# What a failed end-to-end check adds to the log beside the program's own
# output, so that a crash, an early exit and a hang can be told apart: the X
# server's window tree; the stacks of all the program's threads if it still
# runs (PID); the stacks in a core file it left in FOLDER when it crashed.
# Usage: report.sh PROGRAM [PID] [FOLDER]
# PID empty: the program has ended. Reports what it can and exits with 0.
program=$1 pid=${2:-} folder=${3:-}

# The named windows only: the window manager's own are unnamed or 1 x 1.
echo "--- window tree (named windows)"
xwininfo -root -tree 2>&1 | grep -e '^xwininfo' -e '"' | grep -v -e ' 1x1+' -e '"Openbox"' || true

if ! command -v gdb >/dev/null; then
  echo "--- gdb missing: no stacks"
  exit 0
fi
# gdb's own start-up chatter is left out; a minute at most, so that a stuck
# attach cannot hold the test up.
stacks() {
  timeout 60 gdb -q -nx -batch -ex 'set print thread-events off' -ex 'thread apply all bt' "$@" 2>&1 |
    grep -v -e '^\[New LWP' -e '^\[Thread debugging' -e '^Using host libthread_db' || true
}

if [ -n "$pid" ]; then
  echo "--- stacks of the running program (pid $pid)"
  out=$(stacks -p "$pid")
  # Attaching needs ptrace: a container without the right, or Yama's
  # ptrace_scope above 0 for a process that is not the debugger's child,
  # refuses it.
  if grep -q -e 'ptrace: Operation not permitted' -e 'Could not attach' <<<"$out"; then
    echo "(not read: this machine does not let gdb attach to the program;" \
      "ptrace_scope $(cat /proc/sys/kernel/yama/ptrace_scope 2>/dev/null || echo unset))"
  else
    echo "$out"
  fi
  exit 0
fi

[ -n "$folder" ] || exit 0
core=$(find "$folder" -maxdepth 2 -type f \( -name core -o -name 'core.[0-9]*' \) 2>/dev/null | head -n 1)
if [ -n "$core" ]; then
  echo "--- stacks in the core file $core"
  stacks "$program" "$core"
else
  echo "--- no core file in $folder (core_pattern: $(cat /proc/sys/kernel/core_pattern 2>/dev/null))"
fi
