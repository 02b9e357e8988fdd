#!/bin/sh
# What the screen saver costs to show a Move: a 400x300 picture sliding across a 1920x1080 saver window,
# a step of 4 pixels every 10 ms, on one Xvfb server started here. For each runtime program given (a
# build of another tree can be compared with this one) it prints the presents per second, the saver's CPU
# and its CPU per present. Beside each saver run, on the same server over the same seconds, a plain X
# client puts the same 404x300 rectangles at the same pace with XPutImage; the ratio of the saver's CPU per
# present to the client's CPU per frame is taken within each such pair, so that a machine busy with other
# work weighs on both sides alike. The summary gives the median over ROUNDS rounds.
#
#   bench/saver/present_bench.sh [BUILD_DIR] [SECONDS] [ROUNDS] [OTHER_RUNTIME ...]
#       defaults: build, 10, 3; BUILD_DIR must hold the targets saver_present_bench and put_image_bench
set -eu

build=${1:-build}
seconds=${2:-10}
rounds=${3:-3}
[ $# -gt 3 ] && shift 3 || set --
saver_bench="$build/bench/saver/saver_present_bench"
put_bench="$build/bench/saver/put_image_bench"
runtime="$build/runtime/app/skenvara-runtime"
for f in "$saver_bench" "$put_bench" "$runtime"; do
    if [ ! -x "$f" ]; then
        echo "present_bench: $f is missing; build saver_present_bench and put_image_bench first" >&2
        exit 1
    fi
done

. "$(dirname "$0")/../xvfb.sh"
scratch=$(mktemp -d /tmp/skenvara-present-XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
start_xvfb present_bench "$scratch" -screen 0 1920x1080x24
display=$xvfb_display
echo "Xvfb $display 1920x1080, $seconds s per run, $rounds rounds," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"

warmup=3
# One result file per program: lines of "fps cpu_ms_per_present put_cpu_ms_per_frame ratio gui_ms gui_ratio".
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    n=0
    for program in "$runtime" "$@"; do
        n=$((n + 1))
        echo "$program" >"$scratch/name$n"
        "$put_bench" --display "$display" --warmup "$warmup" --seconds "$seconds" --fps 100 >"$scratch/put" &
        put_pid=$!
        if ! "$saver_bench" --display "$display" --runtime "$program" --warmup "$warmup" \
            --seconds "$seconds" >"$scratch/out"; then
            cat "$scratch/out"
            wait "$put_pid" || true
            echo "present_bench: the saver run failed" >&2
            exit 1
        fi
        wait "$put_pid"
        cat "$scratch/out" "$scratch/put"
        fps=$(awk '/presents / { print $(NF - 2) }' "$scratch/out")
        cpu=$(awk '/cpu\/present/ { print $2 }' "$scratch/out")
        gui=$(awk '/gui\/present/ { print $2 }' "$scratch/out")
        put=$(awk '/cpu\/frame/ { print $2 }' "$scratch/put")
        ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
        echo "$fps $cpu $put $(ratio "$cpu" "$put") $gui $(ratio "$gui" "$put")" >>"$scratch/result$n"
    done
done

median() {
    sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
echo
echo "median of $rounds rounds (load average now $(cut -d' ' -f1-3 /proc/loadavg))"
echo "  cpu: the whole saver (player and presenting); gui: its GUI thread, which presents"
printf "  %-50s %6s %11s %7s %11s %7s %15s\n" "program" "fps" "cpu/present" "ratio" "gui/present" "ratio" \
    "XPutImage/frame"
n=0
for program in "$runtime" "$@"; do
    n=$((n + 1))
    f="$scratch/result$n"
    col() { cut -d' ' -f"$1" "$f" | median; }
    printf "  %-50s %6s %8s ms %6sx %8s ms %6sx %12s ms\n" "$(cat "$scratch/name$n")" "$(col 1)" "$(col 2)" \
        "$(col 4)" "$(col 5)" "$(col 6)" "$(col 3)"
done
