#!/usr/bin/env bash
# Installs what is missing, builds Brixel and runs every test.
#   scripts/test.sh          the optimised build and all tests
#   scripts/test.sh --quick  skip the sanitizer builds
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

bash scripts/deps.sh

jobs=$(nproc)
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

if [ "$quick" -eq 0 ]; then
  # Loaders and the cipher read outside input: run them under the address and
  # undefined-behaviour sanitizers too.
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs" -L 'rules|records|engine'
fi
