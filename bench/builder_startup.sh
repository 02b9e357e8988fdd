#!/bin/sh
# Start-up of the builder against a Qt 6 hello-world window on one Xvfb server started here
# (bench/builder_startup_bench.cpp says what it measures).
#
#   bench/builder_startup.sh [BUILD_DIR] [RUNS]      (defaults: build, 15)
set -eu

build=${1:-build}
runs=${2:-15}
bench="$build/bench/builder_startup_bench"
if [ ! -x "$bench" ]; then
    echo "builder_startup: $bench is missing; build the target builder_startup_bench first" >&2
    exit 1
fi

. "$(dirname "$0")/xvfb.sh"
scratch=$(mktemp -d /tmp/skenvara-startup-XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
start_xvfb builder_startup "$scratch" -screen 0 1920x1080x24
echo "Xvfb $xvfb_display, load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" --display "$xvfb_display" --runs "$runs"
