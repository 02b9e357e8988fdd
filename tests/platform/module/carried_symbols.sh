#!/bin/sh
# A program that carries modules must define and export every function of ours that they call: a module
# is loaded with all its references bound at once, so a single one missing leaves the whole module
# unloadable, and the user finds out only when first needing it (a page, a sound, a publish).
#
#   carried_symbols.sh PROGRAM MODULE...
set -eu
if [ $# -lt 2 ]; then
    echo "usage: carried_symbols.sh PROGRAM MODULE..." >&2
    exit 2
fi
program=$1
shift
for file in "$program" "$@"; do
    if [ ! -f "$file" ]; then
        echo "carried_symbols: $file is missing" >&2
        exit 1
    fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
nm -D --defined-only "$program" | awk '{print $NF}' | sort -u >"$scratch/defined"
status=0
for module in "$@"; do
    nm -D --undefined-only "$module" | awk '/8skenvara/ {print $NF}' | sort -u >"$scratch/needed"
    comm -23 "$scratch/needed" "$scratch/defined" >"$scratch/missing"
    if [ -s "$scratch/missing" ]; then
        echo "$(basename "$module") calls what $(basename "$program") does not export:"
        c++filt <"$scratch/missing" | sed 's/^/  /'
        status=1
    else
        echo "$(basename "$module"): $(wc -l <"$scratch/needed") functions, all in $(basename "$program")"
    fi
done
exit $status
