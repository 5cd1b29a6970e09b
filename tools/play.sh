#!/usr/bin/env bash
# Sets up, builds and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DMIRANDELLE_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target mirandelle
exec build/mirandelle
