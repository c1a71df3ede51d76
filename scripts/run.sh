#!/usr/bin/env bash
# Fresh machine to a running suite: install packages, build optimised, lay out the
# installation folder and start the launcher there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXV_TESTS=OFF -DRXV_BENCH=OFF
cmake --build build/release
prefix="${RXV_INSTALL_DIR:-$PWD/install}"
cmake --install build/release --prefix "$prefix"
cd "$prefix"
exec ./Fenwarly.exe
