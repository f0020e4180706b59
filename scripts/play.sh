#!/usr/bin/env bash
# Installs what is missing, builds Brixel and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
# "state.dat" and "table.dat" are kept in the working directory: the
# repository root.
exec build/dev/bin/brixel
