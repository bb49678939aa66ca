#!/usr/bin/env bash
# Builds everything and runs the whole test suite. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=${ZR_BUILD_DIR:-build/test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2
ctest --test-dir "$build" --output-on-failure -j2
