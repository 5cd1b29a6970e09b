#!/usr/bin/env bash
# Builds the game for the browser and serves it on this machine only:
# open the address it prints (PORT=8000 by default; Ctrl+C stops it).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build-web.sh >/dev/null
port=${PORT:-8000}
echo "http://127.0.0.1:$port/"
exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
