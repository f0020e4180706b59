# Sourced by the benchmarks that measure the game on its game screen, inside
# an X session of their own (tests/e2e/lib/xsession.sh).
#   start_game_screen PROGRAM [NAME=VALUE...]
# starts PROGRAM in the current folder with HOME there and the given
# environment, waits for the game screen (the window named "Brixel" of the
# game's size, after the intro) and its first paints, and moves the pointer
# off it. Sets pid (the program's) and game (the window's id); returns 1 when
# the game screen does not appear.
start_game_screen() {
  local program=$1
  shift
  env "$@" HOME="$PWD" "$program" >/dev/null 2>&1 &
  pid=$!
  game=""
  local w
  for _ in $(seq 1 300); do
    for w in $(xdotool search --onlyvisible --name "^Brixel$" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      [ "${WIDTH:-0}" -ge 700 ] && game=$w
    done
    [ -n "$game" ] && break
    sleep 0.1
  done
  [ -n "$game" ] || { echo "the game screen did not appear"; return 1; }
  sleep 5  # the intro's end and the first paints
  xdotool mousemove 2040 1530
}
