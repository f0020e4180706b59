#!/usr/bin/env bash
# Serves the web site on http://127.0.0.1:PORT/ with the headers it needs
# (cross-origin isolation). Usage: scripts/serve-web.sh [SITE_DIR] [PORT]
# (defaults: build/web/site, 8080). Ctrl+C ends it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec python3 "$root/scripts/serve_web.py" "${1:-$root/build/web/site}" --port "${2:-8080}"
