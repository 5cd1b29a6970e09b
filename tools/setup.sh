#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need (only the missing ones).
# Groups: linux (the default) for the Linux program and its tests, windows for
# cross-building the Windows program, wine for running that program's tests,
# web for the browser build and its tests, x86 for the machine that runs the
# 32-bit Windows program's tests (tools/x86/).
set -euo pipefail
linux=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev fonts-liberation2
  libatk1.0-dev libatk-bridge2.0-dev libdbus-1-dev at-spi2-core python3-pyatspi python3-gi gir1.2-atspi-2.0 dbus-daemon
  googletest libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils x11-apps xclip imagemagick python3 python3-xlib tesseract-ocr tesseract-ocr-fra
  dpkg-dev file lintian desktop-file-utils appstream
)
# A screen reader speaking French, for the test that listens to it (88 more
# packages on a fresh machine: not needed to build or play).
reader=(orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng locales)
# The x64 and x86 programs.
windows=(cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix)
# The 64-bit Wine only: wine32 needs the i386 architecture, and would break the
# x64 tests; the x86 program runs in an emulated machine (x86, below).
wine=(wine wine64 googletest fonts-liberation2 xvfb xdotool x11-utils xclip imagemagick python3 python3-xlib
  tesseract-ocr tesseract-ocr-fra)
# The browser build (Debian's emscripten, whose optimiser needs acorn) and its
# tests (GoogleTest's sources, headless chromium over its DevTools protocol).
web=(cmake make emscripten node-acorn googletest chromium python3 python3-websocket)
# The emulator and what makes its machine's image from Debian's packages; the
# 32-bit Wine is inside the machine only. GoogleTest's sources for the x86 tests.
x86=(qemu-system-x86 qemu-utils mmdebstrap e2fsprogs googletest)
packages=()
for group in "${@:-linux}"; do
  case "$group" in
    linux) packages+=("${linux[@]}") ;;
    reader) packages+=("${reader[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    wine) packages+=("${wine[@]}") ;;
    web) packages+=("${web[@]}") ;;
    x86) packages+=("${x86[@]}") ;;
    *) echo "setup.sh: no package group '$group' (linux, reader, windows, wine, web, x86)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
