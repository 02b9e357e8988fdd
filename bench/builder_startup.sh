#!/bin/sh
# Start-up time of the builder: from exec to the main window shown with the sample project open, as the
# wall time of `skenvara --quit-when-shown sample.vdq` (which also counts the program's exit, so the
# figure is an upper bound). Prints every run and the median.
#
#   bench/builder_startup.sh [BUILD_DIR] [RUNS]      (defaults: build, 15)
#   SKENVARA_BENCH_X11=1 bench/builder_startup.sh    runs on one Xvfb server instead of the offscreen platform
set -eu

build=${1:-build}
runs=${2:-15}
program="$build/builder/app/skenvara"
scene_tool="$build/tools/scene/skenvara-scene"
for f in "$program" "$scene_tool"; do
    if [ ! -x "$f" ]; then
        echo "builder_startup: $f is missing; build the targets skenvara and skenvara-scene first" >&2
        exit 1
    fi
done

. "$(dirname "$0")/xvfb.sh"
scratch=$(mktemp -d /tmp/skenvara-startup-XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
mkdir -m 700 "$scratch/config" "$scratch/data" "$scratch/run" "$scratch/home"
"$scene_tool" sample "$scratch/sample.vdq" >/dev/null

export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
export HOME="$scratch/home"
if [ "${SKENVARA_BENCH_X11:-0}" = 1 ]; then
    # One server for all runs, so that its own start-up is not counted.
    start_xvfb builder_startup "$scratch"
    export DISPLAY="$xvfb_display" QT_QPA_PLATFORM=xcb
else
    export QT_QPA_PLATFORM=offscreen
fi

# One start to take over settings and register the project type, as a user's first start does; the runs
# that count are the everyday starts after it.
"$program" --quit-when-shown "$scratch/sample.vdq" >/dev/null 2>&1

: >"$scratch/times"
i=0
while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    "$program" --quit-when-shown "$scratch/sample.vdq" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    echo "run $((i + 1)): $ms ms"
    echo "$ms" >>"$scratch/times"
    i=$((i + 1))
done
sort -n "$scratch/times" | awk '{ a[NR] = $1 } END {
    m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
    printf "median of %d runs: %d ms (min %d, max %d)\n", NR, m, a[1], a[NR] }'
