#!/usr/bin/env bash
# Builds the game for the browser: build-web/site/ holds the static files of
# the page (index.html, its script and style, mirandelle.js and .wasm, the face).
# With MIRANDELLE_TESTS=ON, the unit test programs too (ctest -R web_ in build-web/).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh web
# emscripten's JavaScript optimiser needs Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}; fi
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DMIRANDELLE_TESTS="${MIRANDELLE_TESTS:-OFF}" >/dev/null
targets=(mirandelle)
if [ "${MIRANDELLE_TESTS:-OFF}" = ON ]; then targets+=(mirandelle_tests mirandelle_rules_tests mirandelle_alloc_tests); fi
cmake --build build-web -j"${JOBS:-2}" --target "${targets[@]}"
echo "build-web/site/index.html"
