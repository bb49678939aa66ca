#!/usr/bin/env bash
# Builds the programs and starts the window.
#
# Without a serial adapter (nothing but the built-in /dev/ttyS* ports) a virtual Lumo tracker
# is started on a pseudo-terminal first and offered in the window's port list, so the whole
# program can be tried without hardware. ZR_DEMO=1 forces the virtual tracker, ZR_DEMO=0 never
# starts it. Without a display the window cannot open: the demo then runs on the command line
# instead (identify the virtual tracker, read its whole configuration, print a summary).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

build=${ZR_BUILD_DIR:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZR_BUILD_TESTS=OFF -DZR_BUILD_BENCH=OFF
cmake --build "$build" -j2

window="$build/app/zrconfig"
cli="$build/app/zrconfig-cli"

has_display() {
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]
}

wants_demo() {
    case "${ZR_DEMO:-auto}" in
    1) return 0 ;;
    0) return 1 ;;
    esac
    # Built-in UARTs are listed even when nothing is plugged in; only other ports count.
    local others
    others=$("$cli" ports | cut -f1 | grep -v '^/dev/ttyS[0-9]*$' || true)
    [ -z "$others" ]
}

if ! wants_demo; then
    exec "$window" "$@"
fi

demo_dir=$(mktemp -d "${TMPDIR:-/tmp}/zrconfig-demo.XXXXXX")
link="$demo_dir/tracker"
coproc SIM { exec "$cli" simulate --model Lumo --link "$link"; }
sim_pid=$SIM_PID
cleanup() {
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    rm -rf "$demo_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if ! read -r -t 10 port <&"${SIM[0]}"; then
    echo "The virtual tracker did not start." >&2
    exit 2
fi
echo "Virtual Lumo tracker on $port, offered as $link"

if has_display; then
    ZRCONFIG_DEMO_PORT="$link" ZRCONFIG_EXTRA_PORTS="$link${ZRCONFIG_EXTRA_PORTS:+:$ZRCONFIG_EXTRA_PORTS}" \
        "$window" "$@"
else
    echo "No display: running the command-line demo against the virtual tracker."
    out="$demo_dir/lumo.cflumo"
    "$cli" identify --port "$link"
    "$cli" read --port "$link" --model Lumo -o "$out" | tail -n 3
    "$cli" validate "$out"
    echo "Saved the configuration read from the tracker: $(wc -c <"$out") bytes (removed on exit)."
fi
