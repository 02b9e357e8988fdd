#!/bin/sh
# Transition effects in a made screen saver on one Xvfb server at 1920x1080 started here, first to last
# changed pixel, against the engine alone (bench/saver/effect_run_bench says what it measures).
#
#   bench/saver/effect_run_bench.sh [BUILD_DIR] [ROUNDS] [ID ...]      (defaults: build, 3, 77 43 81)
set -eu

build=${1:-build}
rounds=${2:-3}
[ $# -gt 2 ] && shift 2 || set --
bench="$build/bench/saver/effect_run_bench"
if [ ! -x "$bench" ]; then
    echo "effect_run_bench: $bench is missing; build the target effect_run_bench first" >&2
    exit 1
fi

. "$(dirname "$0")/../xvfb.sh"
scratch=$(mktemp -d /tmp/skenvara-effect-run-XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
start_xvfb effect_run_bench "$scratch" -screen 0 1920x1080x24
echo "Xvfb $xvfb_display 1920x1080, load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" --display "$xvfb_display" --rounds "$rounds" "$@"
