#!/usr/bin/env bash
# Builds everything and runs the whole test suite. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=${ZR_BUILD_DIR:-build/test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure -j2

# The same suite under the address and undefined-behaviour sanitizers (-O1, no benchmarks).
if [ "${ZR_SKIP_SANITIZE:-0}" != 1 ]; then
    cmake --preset asan
    cmake --build --preset asan
    ctest --preset asan
fi

# Each fuzz target briefly on its seed corpus, so that a regression shows.
if [ "${ZR_SKIP_FUZZ:-0}" != 1 ]; then
    fuzz/run.sh "${ZR_FUZZ_SECONDS:-30}"
fi
