# Shared by the game's end-to-end journeys: start the program in a fresh
# working directory, find its windows, sample pixels of screenshots.
# Usage: source e2e_common.sh PROGRAM
set -euo pipefail

[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
for tool in xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done

program=$(realpath "$1")
work=$(mktemp -d)
log="$work/game.log"
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"
  cat "$log" || true
  [ -n "${KEEP_SCREENS:-}" ] && cp "$work"/*.png "$KEEP_SCREENS"/ 2>/dev/null
  exit 1
}

# Starts the program (or the given copy of it) in the working directory
# $work/run, with a fixed deal and silent sound.
start_game() {
  local bin="${1:-$program}"
  mkdir -p "$work/run"
  (cd "$work/run" && BRIXEL_SEED="${BRIXEL_SEED:-7}" SDL_AUDIODRIVER=dummy exec "$bin" >"$log" 2>&1) &
  game_pid=$!
}

# Sets win_id to the visible window with this title and size, waiting up to
# 10 s for it; win_x, win_y to its top-left corner.
find_window() {
  local title="$1" size="$2"
  win_id=""
  for _ in $(seq 1 100); do
    for id in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null); do
      # The window may be gone between the search and this question.
      geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
      eval "$geometry"
      if [ "${WIDTH}x${HEIGHT}" = "$size" ]; then
        win_id=$id
        # The program may still place the window after showing it: wait
        # until it stays put.
        sleep 0.2
        window_position "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  fail "no visible $size window named $title"
}

window_position() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  win_x=$X
  win_y=$Y
}

# Screenshot of the whole screen into $work/$1.png (default: screen).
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

# The 225 cell centres of the board, row by row.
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
  # shellcheck disable=SC2207
  out=($(samples "$1" $(board_points)))
  [ "${#out[@]}" -eq 225 ] || fail "read ${#out[@]} board samples"
}

# Number of pixels that differ between the same window region of two shots.
region_diff() {
  local a="$1" b="$2" geometry="$3"
  local w=${geometry%%x*} rest=${geometry#*x}
  local h=${rest%%+*} xy=${rest#*+}
  local x=$((win_x + ${xy%+*})) y=$((win_y + ${xy#*+}))
  convert "$work/$a.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/crop_a.png"
  convert "$work/$b.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/crop_b.png"
  compare -metric AE "$work/crop_a.png" "$work/crop_b.png" null: 2>&1 || true
}

# Pointer to a window-relative point.
point_at() {
  xdotool mousemove $((win_x + $1)) $((win_y + $2))
  sleep 0.15
}

# A click as a person makes it at a window-relative point.
click_at() {
  point_at "$1" "$2"
  xdotool mousemove_relative -- 1 0
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}

# Waits up to 5 s for the program to end; sets exit_code.
wait_exit() {
  exit_code=""
  for _ in $(seq 1 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the program did not end"
  exit_code=0
  wait "$game_pid" || exit_code=$?
  game_pid=""
}
