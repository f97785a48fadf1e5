#!/usr/bin/env bash
# Installs what is missing, builds the game and runs the whole test suite
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
jobs=${JOBS:-$(nproc)}
# The plain build: the binary and the benchmarks must keep compiling.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPILGRIM_TESTS=OFF >/dev/null
cmake --build build -j "$jobs"
# The shipped tower is what its source compiles to, and it and the pictures
# it names are clean; so is the starter tower the tests play on.
python3 tools/build_tower.py --verify res/ResCfgs
# No floor plan is another turned or mirrored.
python3 tools/floor_likeness.py
# No order of play on the first floors shuts a newcomer in (floors 1-4; the
# search of floor 5, with its poison, outgrows the memory).
build/pilgrim_solver --no-return 5 --max-seconds 120
build/pilgrim --check --res res
build/pilgrim --check --res res --cfg tests/fixtures/starter/ResCfgs
# Every walkthrough the solver wrote must reach its ending in the game: the
# shipped tower's once it has them, and the starter's.
if compgen -G "res/walkthrough/ending*.txt" >/dev/null; then
  python3 tools/check_walkthroughs.py build/pilgrim res/walkthrough
  # The curve of the climb on those routes, and the heroes who must not win
  # (a search for one who buys only life takes about half a minute). Only
  # the criteria the tower meets are required, so that none slips back; the
  # rest is printed as "not yet". The keys left at the top are not required
  # yet: since floors 1-9 were redrawn the route ends with 9 yellow keys.
  build/pilgrim_solver --greedy-only --life-only --beam 200 --lookahead 24 > build/heroes.txt
  python3 tools/curve.py build/pilgrim res/walkthrough --heroes build/heroes.txt \
    --require lost/10-19,lowest/10-19,lost/20-29,lowest/20-29,lost/30-39,lost/40-49,lowest/40-49,lost/50-59,lowest/50-59,lost/60-69,lost/70+basements,fights,stalemates,greedy,shortest-way,life-only
fi
python3 tools/check_walkthroughs.py build/pilgrim tests/fixtures/starter/walkthrough \
  --cfg tests/fixtures/starter/ResCfgs
# The browser build plays the same game, and its page works as a phone's app.
./tools/web/test.sh build/pilgrim
# The sanitized build runs the tests. -O1, as the sanitizers' authors advise:
# the checks stay and the stack traces stay whole, and the long random runs
# take a minute instead of several.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPILGRIM_SANITIZE=ON \
  -DPILGRIM_BENCH=OFF -DPILGRIM_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs"
