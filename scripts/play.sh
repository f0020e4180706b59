#!/usr/bin/env bash
# Installs what building and playing need, builds the game (no tests) and
# starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh play
cmake --preset play >/dev/null
cmake --build --preset play -j "$(nproc)"
# "state.dat" and "table.dat" are kept in the working directory: the
# repository root.
exec build/play/bin/brixel
