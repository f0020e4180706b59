# shellcheck shell=bash
# Helpers for every end-to-end script that drives a real program in the test
# script's private X server (Xvfb and a window manager): starting the program,
# finding its windows, pointer input as a person gives it, screenshots and
# pixel samples, and bounded waits. Every wait also watches the program: a
# failure says whether it exited (with its status), was killed by a signal or
# still runs, and the log gets the window tree and the program's stacks
# (lib/report.sh).
#
# Usage: source e2e.sh PROGRAM
# Without a display or one of the tools the script is skipped (exit code 77).
# Coordinates named "window-relative" are relative to win_x, win_y, the
# top-left corner of the window found last.
set -euo pipefail

[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
for tool in xdotool xwininfo import convert compare; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

program=$(realpath "$1")
e2e_lib=$(dirname "${BASH_SOURCE[0]}")

# The number of piece colours of a dealt board, from the rules' colour table.
piece_colours=$(sed -n 's/^constexpr std::int32_t ColourCount = \([0-9]*\);.*/\1/p' "$e2e_lib/../../../src/rules/cubes.h")
[ -n "$piece_colours" ] || { echo "e2e.sh: no colour count in src/rules/cubes.h"; exit 2; }

# A fresh scratch folder $work, the program's output file $log, and the
# cleanup of both, of the program ($app_pid) and of helper processes (pids
# the script adds to e2e_background) when the (sub)shell exits. A subshell
# calls it again to get a folder of its own and to leave its parent's
# helpers alone.
e2e_begin() {
  e2e_failed=""
  work=$(mktemp -d)
  log="$work/program.log"
  app_pid=""
  app_end=""
  e2e_background=()
  trap e2e_end EXIT
  # Signals end the script through its exit trap, so nothing is left behind.
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# Also fails the script when the program's output holds a sanitizer's
# report, written at any time up to its end: the program may still run
# when the script is done (it is ended here, by SIGTERM), and a leak is
# reported only once it exits.
e2e_end() {
  local status=$?
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  local pid
  for pid in "${e2e_background[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -z "${e2e_failed:-}" ] && [ -f "$log" ] &&
    grep -q -E 'ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|SUMMARY: [A-Za-z]+Sanitizer|runtime error: ' "$log"; then
    echo "FAIL: ${e2e_context:+$e2e_context: }a sanitizer's report in the program's output"
    cat "$log"
    status=1
  fi
  rm -rf "$work"
  exit "$status"
}

e2e_begin

# Reports a failure with the program's state, the window tree, the
# program's stacks and its output, and ends the (sub)shell. e2e_context, if
# set, names the case in the report.
fail() {
  e2e_failed=1
  echo "FAIL: ${e2e_context:+$e2e_context: }$*"
  if program_runs; then
    echo "--- the program still runs"
  elif [ -n "$app_end" ]; then
    echo "--- the program $app_end"
  fi
  bash "$e2e_lib/report.sh" "$program" "$app_pid" "$work"
  echo "--- program output"
  cat "$log" || true
  if [ -n "${KEEP_SCREENS:-}" ]; then cp "$work"/*.png "$KEEP_SCREENS"/ 2>/dev/null || true; fi
  exit 1
}

# Starts the program (or the given copy of it) in the working folder
# $work/run, with a fixed deal and silent sound. E2E_LAUNCHER, if set, is the
# command that runs the program (wine, for a Windows build). A crash leaves
# a core file there where the system writes them to the working folder.
start_game() {
  local bin="${1:-$program}"
  mkdir -p "$work/run"
  app_end=""
  # shellcheck disable=SC2086
  (cd "$work/run" && ulimit -c "$(ulimit -H -c)" &&
    BRIXEL_SEED="${BRIXEL_SEED:-7}" SDL_AUDIODRIVER=dummy exec ${E2E_LAUNCHER:-} "$bin" >"$log" 2>&1) &
  app_pid=$!
}

# Starts the program with these arguments and waits for its "ready" line.
start_probe() {
  app_end=""
  SDL_AUDIODRIVER=dummy "$program" "$@" >"$log" 2>&1 &
  app_pid=$!
  wait_line '^ready'
}

# Whether the program ($app_pid) still runs. Once it has ended it is
# reaped: exit_code holds its status, app_end says in words how it ended
# and app_pid is cleared. The programs' own exit codes are all below 128, so
# a status of 128 + S is signal S, as the shell reports a killed child.
program_runs() {
  [ -n "$app_pid" ] || return 1
  kill -0 "$app_pid" 2>/dev/null && return 0
  exit_code=0
  wait "$app_pid" 2>"$work/wait.err" || exit_code=$?
  app_pid=""
  if grep -q 'not a child' "$work/wait.err"; then
    # A subshell such as $(...) sees its parent's program end, not how.
    app_end="has ended (its status is its parent shell's to read)"
  elif [ "$exit_code" -gt 128 ]; then
    app_end="was killed by signal $(kill -l "$exit_code") (status $exit_code)"
  else
    app_end="exited with status $exit_code"
  fi
  return 1
}

# Waits up to SECONDS for COMMAND (with its arguments) to succeed, trying
# it about ten times a second. WHAT names what the script waits for. Fails
# at once if the program ends first, and after SECONDS if it still runs;
# COMMAND may set why_not to the reason its last try failed, for the report.
wait_for() {
  local seconds=$1 what=$2 end
  shift 2
  end=$((SECONDS + seconds))
  why_not=""
  while :; do
    "$@" && return 0
    if [ -n "$app_pid" ] && ! program_runs; then
      fail "the program $app_end while the script waited for $what${why_not:+ ($why_not)}"
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      fail "waited $seconds s in vain for $what${why_not:+ ($why_not)}${app_pid:+; the program still runs}"
    fi
    sleep 0.1
  done
}

# Waits up to 10 s for a line matching the pattern in the program's output.
wait_line() {
  wait_for 10 "a line matching '$1' from the program" grep -q -- "$1" "$log"
}

# Whether window ID is viewable (yes) or not (no).
viewable_is() {
  if xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; then
    [ "$2" = yes ]
  else
    [ "$2" = no ]
  fi
}

# Waits up to 10 s until window ID is viewable (yes) or not (no): the window
# manager maps and unmaps windows in its own time. WHAT, if given, names the
# change in a failure report.
wait_viewable() {
  local state=hidden
  [ "$2" = yes ] && state=shown
  wait_for 10 "${3:-window $1 $state}" viewable_is "$1" "$2"
}

# Whether ID is the window the window manager has given the keyboard.
window_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# Waits up to 10 s for window ID to get the keyboard: the window manager
# hands it over in its own time, and keys sent before that go elsewhere.
wait_active() {
  wait_for 10 "the keyboard focus on window $1" window_active "$1"
}

# Sets win_id, win_x and win_y to a visible window with this title and size
# ("WxH") if there is one now; returns 1 if there is none.
window_shown() {
  local title="$1" size="$2" id geometry
  win_id=""
  for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
    # The window may be gone between the search and this question.
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
    eval "$geometry"
    if [ "${WIDTH}x${HEIGHT}" = "$size" ]; then
      win_id=$id
      win_x=$X
      win_y=$Y
      return 0
    fi
  done
  return 1
}

# As window_shown, waiting up to `seconds` (default 10) for the window.
# Returns 1 if none came or the program has ended; takes the first
# sighting as it is.
wait_window() {
  local end=$((SECONDS + ${3:-10}))
  while :; do
    window_shown "$1" "$2" && return 0
    [ -z "$app_pid" ] || program_runs || return 1
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# As wait_window, but a window that does not come fails the script, and the
# position is read once the window has settled: the program may still place
# a window after showing it.
find_window() {
  wait_window "$1" "$2" "${3:-10}" || window_missing "$1" "$2" "${3:-10}"
  sleep 0.2
  window_position "$win_id"
}

# Fails the script for a window (title, size) that did not come within
# `seconds` (default 10): the program ended first (and how), or it still runs.
window_missing() {
  if program_runs; then
    fail "no visible $2 window named $1 came within ${3:-10} s; the program still runs"
  fi
  fail "the program ${app_end:-is gone} before a $2 window named $1 came"
}

# Waits up to `seconds` (default 10) until no visible window with this title
# and size is left.
wait_window_gone() {
  local end=$((SECONDS + ${3:-10}))
  while window_shown "$1" "$2"; do
    [ "$SECONDS" -lt "$end" ] || fail "the $2 window named $1 stays open for ${3:-10} s"
    sleep 0.1
  done
}

# Whether a visible window has this exact title; sets found_id to its X id.
titled_window() {
  found_id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
  [ -n "$found_id" ]
}

# The X id of the visible window with this exact title, waiting up to 10 s.
# Called as id=$(window_id TITLE): its failure report goes to stderr.
window_id() {
  wait_for 10 "a visible window named $1" titled_window "$1" >&2
  echo "$found_id"
}

# Sets win_x, win_y to the top-left corner of the window on the screen.
window_position() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  win_x=$X
  win_y=$Y
}

# Pointer to a window-relative point.
point_at() {
  xdotool mousemove $((win_x + $1)) $((win_y + $2))
  sleep 0.15
}

# A click as a person makes it at a window-relative point: the pointer
# arrives, moves a little (so the control under it sees it enter), then the
# button goes down and up. A pause of click_settle seconds (default 0.3)
# follows for the click to take effect; a script that waits for the effect
# itself sets it to 0.
click_at() {
  xdotool mousemove $((win_x + $1)) $((win_y + $2)) sleep 0.15 mousemove_relative 1 0 sleep 0.1 \
    mousedown 1 sleep 0.1 mouseup 1
  sleep "${click_settle:-0.3}"
}

# A drag as a person makes it from a screen point, by (80, 60): press,
# several small moves with short pauses, release. A window manager does not
# take a single jump for a drag. With a third argument, a pattern of the
# program's output, the moves wait until the program has written one more
# line that matches it after the press: a program that handles the press
# late (a loaded machine) must not find the moves and the release over
# before its window manager began the move.
drag() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  local before=0
  [ -n "${3:-}" ] && before=$(grep -c -- "$3" "$log" || true)
  xdotool mousedown 1
  if [ -n "${3:-}" ]; then
    for _ in $(seq 1 100); do
      [ "$(grep -c -- "$3" "$log" || true)" -gt "$before" ] && break
      sleep 0.1
    done
  fi
  sleep 0.2
  for _ in $(seq 1 10); do
    xdotool mousemove_relative -- 8 6
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
  sleep 0.5
}

# Drags from a screen point and checks that window ID followed the drag
# (WHAT names the place taken; PATTERN, optional, as for drag); win_x, win_y
# are then the window's new corner. The window manager may place the window
# late on a loaded machine: its position is read until it arrives, for at
# most five seconds.
drag_moves_window() {
  local id="$1" what="$4" x0 y0 dx dy
  window_position "$id"
  x0=$win_x
  y0=$win_y
  drag "$2" "$3" "${5:-}"
  for _ in $(seq 1 50); do
    window_position "$id"
    dx=$((win_x - x0))
    dy=$((win_y - y0))
    [ "$dx" -ge 60 ] && [ "$dx" -le 100 ] && [ "$dy" -ge 40 ] && [ "$dy" -le 80 ] && return 0
    sleep 0.1
  done
  fail "dragging $what moved the window by ($dx, $dy), expected about (80, 60)"
}

# Screenshot of the whole screen into $work/NAME.png (default: screen).
screenshot() {
  import -window root "$work/${1:-screen}.png"
}

# Colours (RRGGBB) of window-relative points "x,y" in a screenshot, one line.
samples() {
  local shot="$1"
  shift
  local fmt="" point
  for point in "$@"; do
    fmt+="%[hex:p{$((win_x + ${point%,*})),$((win_y + ${point#*,}))}] "
  done
  convert "$work/$shot.png" -format "$fmt" info: | sed -e 's/\([0-9A-F]\{6\}\)[0-9A-F]*/\1/g' -e 's/ *$//'
}

# Colour (RRGGBB) of a screen pixel in the last plain screenshot.
pixel() {
  convert "$work/screen.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6
}

# Checks a screen pixel of the last plain screenshot: X Y RRGGBB WHAT.
expect_pixel() {
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || fail "pixel ($1, $2) is $got, expected $3 ($4)"
}

# Whether a screen pixel of a fresh plain screenshot shows this colour:
# X Y RRGGBB.
pixel_is() {
  screenshot
  local got
  got=$(pixel "$1" "$2")
  why_not="it shows $got"
  [ "$got" = "$3" ]
}

# As expect_pixel, but takes screenshots for up to 10 s until the pixel shows
# the colour: for a change the program is about to draw.
wait_pixel() {
  wait_for 10 "$3 at pixel ($1, $2) ($4)" pixel_is "$1" "$2" "$3"
}

# Number of pixels that differ between the same window region "WxH+X+Y" of
# two screenshots.
region_diff() {
  local a="$1" b="$2" geometry="$3"
  local w=${geometry%%x*} rest=${geometry#*x}
  local h=${rest%%+*} xy=${rest#*+}
  local x=$((win_x + ${xy%+*})) y=$((win_y + ${xy#*+}))
  convert "$work/$a.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/crop_a.png"
  convert "$work/$b.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/crop_b.png"
  compare -metric AE "$work/crop_a.png" "$work/crop_b.png" null: 2>&1 || true
}

# The 225 cell centres of the game screen's board, row by row.
board_points() {
  local r c
  for r in $(seq 0 14); do
    for c in $(seq 0 14); do
      echo "$((c * 35 + 33)),$((r * 35 + 32))"
    done
  done
}

# Cell colours of a screenshot into the array named by $2 (index r * 15 + c).
read_board() {
  local -n out=$2
  # shellcheck disable=SC2207,SC2046
  out=($(samples "$1" $(board_points)))
  [ "${#out[@]}" -eq 225 ] || fail "read ${#out[@]} board samples"
}

# One reading of the board from a fresh screenshot NAME into the array
# named by $2 (as read_board); succeeds once three readings in a row are the
# same, so that a board still fading or falling, a step every tick, is not
# taken for its end. A wait for a steady board clears board_last first.
board_steady() {
  local -n steady_cells=$2
  screenshot "$1"
  read_board "$1" "$2"
  if [ "${steady_cells[*]}" = "${board_last:-}" ]; then
    board_same=$((board_same + 1))
  else
    board_last="${steady_cells[*]}"
    board_same=1
  fi
  why_not="the board is still changing"
  [ "$board_same" -ge 3 ]
}

# Waits up to `seconds` (default 5) for the program to end; sets exit_code
# and app_end (see program_runs).
wait_exit() {
  local end=$((SECONDS + ${1:-5}))
  while program_runs; do
    [ "$SECONDS" -lt "$end" ] || fail "the program did not end within ${1:-5} s"
    sleep 0.1
  done
}

# Ends a probe by Escape and checks that it exited with code 0.
close_probe() {
  xdotool key --clearmodifiers Escape
  wait_exit
  [ "$exit_code" -eq 0 ] || fail "the probe $app_end"
}
