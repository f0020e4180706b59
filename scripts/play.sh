#!/usr/bin/env bash
# Installs what is missing, builds Brixel and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
if [ -x build/dev/bin/brixel ]; then
  exec build/dev/bin/brixel
fi
echo "The game program is not built yet: the engine and game screen are still in progress."
echo "The rules and their tests build; run: bash scripts/test.sh"
