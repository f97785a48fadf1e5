#!/usr/bin/env bash
# Installs what is missing, builds build/pilgrim and opens the game window.
# Extra arguments go to the game (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pilgrim pilgrim_bench
exec ./build/pilgrim "$@"
