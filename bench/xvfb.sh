# Sourced by the benchmark scripts: a private Xvfb on a free display for the script's whole run.
#   start_xvfb NAME SCRATCH [Xvfb options ...]
# sets xvfb_pid and xvfb_display (":N"), or says that NAME's server did not start and exits; the caller
# kills xvfb_pid when it ends.
start_xvfb() {
    xvfb_name=$1
    xvfb_dir=$2
    shift 2
    Xvfb "$@" -nolisten tcp -displayfd 3 3>"$xvfb_dir/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    tries=0
    while [ ! -s "$xvfb_dir/display" ] && [ "$tries" -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
    [ -s "$xvfb_dir/display" ] || { echo "$xvfb_name: Xvfb did not start" >&2; exit 1; }
    xvfb_display=":$(cat "$xvfb_dir/display")"
}
