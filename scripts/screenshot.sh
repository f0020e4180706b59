#!/usr/bin/env bash
# Takes the README's picture, docs/screenshot.png: the game screen of the
# first board that seed 7 deals, a block lit under the pointer, as the Linux
# build draws it, in an X session of its own (tests/e2e/lib/xsession.sh).
# Usage: bash scripts/screenshot.sh [PROGRAM [PNG]]
# (defaults build/dev/bin/brixel and docs/screenshot.png).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/dev/bin/brixel}")
out=$(realpath -m "${2:-docs/screenshot.png}")
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }
exec bash tests/e2e/lib/xsession.sh bash -c '
  source tests/e2e/lib/e2e.sh "$1"
  source tests/e2e/lib/gamescreen.sh
  start_on_game_screen
  # A pointer over the board lights the block under it with its points.
  point_at 180 200
  point_at 182 202
  sleep 1
  import -window "$win_id" "$work/game.png"
  # 256 colours keep the file small; the pieces and texts use far fewer.
  convert "$work/game.png" -strip -colors 256 "PNG8:$2"
' screenshot "$program" "$out"
