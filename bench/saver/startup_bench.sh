#!/bin/sh
# The screen saver's start against a Qt 6 hello-world window on one Xvfb server at 1920x1080 started
# here (bench/saver/saver_startup_bench says what it measures).
#
#   bench/saver/startup_bench.sh [BUILD_DIR] [RUNS]      (defaults: build, 10)
set -eu

build=${1:-build}
runs=${2:-10}
bench="$build/bench/saver/saver_startup_bench"
if [ ! -x "$bench" ]; then
    echo "startup_bench: $bench is missing; build the target saver_startup_bench first" >&2
    exit 1
fi

. "$(dirname "$0")/../xvfb.sh"
scratch=$(mktemp -d /tmp/skenvara-startup-XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
start_xvfb startup_bench "$scratch" -screen 0 1920x1080x24
echo "Xvfb $xvfb_display 1920x1080, load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" --display "$xvfb_display" --runs "$runs"
