#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address + undefined sanitizers) and runs each for a
# given time on its seed corpus, one after the other.
#
#   fuzz/run.sh [SECONDS] [TARGET...]      SECONDS per target (default 30); all targets when none named
#
# Environment: ZR_FUZZ_BUILD_DIR (default build/fuzz); ZR_FUZZ_SEED (default 1, so that a run
# explores alike on every machine; set another to look further). New inputs go to $ZR_FUZZ_BUILD_DIR/corpus/<target>
# (the seeds under fuzz/corpus stay as committed), anything found to $ZR_FUZZ_BUILD_DIR/artifacts/<target>/.
# Exits 1 when a target crashed or broke a property; its input is named in the output.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_config_file fuzz_receiver fuzz_log_markup fuzz_int64_text)
fi

build=${ZR_FUZZ_BUILD_DIR:-build/fuzz}
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_FUZZ=ON \
        -DZR_BUILD_GUI=OFF -DZR_BUILD_TESTS=OFF -DZR_BUILD_BENCH=OFF
fi
cmake --build "$build" -j2 --target "${targets[@]}"

# A smaller quarantine and no allocation stacks: recording them cost a quarter of each input.
# Run an input that was found again with the default ASAN_OPTIONS for the allocation stacks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=0:max_malloc_fill_size=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    work="$build/corpus/$name"
    artifacts="$build/artifacts/$name/"
    mkdir -p "$work" "$artifacts"
    extra=()
    case "$name" in
        config_file) extra=(-max_len=4096) ;;
        log_markup) extra=(-max_len=1024) ;;
        receiver) extra=(-max_len=1024) ;;
    esac
    log="$build/$name.log"
    echo "== $target: ${seconds}s"
    set +e
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -seed="${ZR_FUZZ_SEED:-1}" -dict=fuzz/dictionary.txt -artifact_prefix="$artifacts" "${extra[@]}" "$work" "fuzz/corpus/$name" >"$log" 2>&1
    status=$?
    set -e
    grep -E "^#[0-9]+ +(INITED|DONE)|^Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb" "$log" || true
    if [ $status -ne 0 ]; then
        failed=1
        echo "!! $target failed (exit $status); the end of its log:"
        grep -v "^#" "$log" | tail -40
    fi
done
exit $failed
