#!/usr/bin/env bash
# Builds the game for the browser: build-web/site/ holds the static files of
# the page (index.html, its script and style, mirandelle.js and .wasm, the face).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh web
# emscripten's JavaScript optimiser needs Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}; fi
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DMIRANDELLE_TESTS="${MIRANDELLE_TESTS:-OFF}" >/dev/null
cmake --build build-web -j"${JOBS:-2}" --target mirandelle
echo "build-web/site/index.html"
