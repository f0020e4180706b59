#!/usr/bin/env bash
# Installs what building and playing need, builds the game and its art
# alone (the play preset's one target: no tests, benchmarks or other tools)
# and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh play
cmake --preset play >/dev/null
cmake --build --preset play -j "$(nproc)"
# "state.dat", "table.dat" and "stats.dat" are kept in the working
# directory: the repository root.
exec build/play/bin/brixel
