#!/usr/bin/env bash
# The display benchmarks' instruction gates, run by hand (not by the test
# command): each case runs one benchmark under callgrind and compares the
# inclusive instructions of our side (GateOurs*) with its bare counterpart
# (GateBare*), which the benchmark calls equally often.
#   bash bench/display/callgrind_gate.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
bin="$build/bench/bench_display"
[ -x "$bin" ] || { echo "no $bin: build the benchmarks first" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0

# gate <benchmark filter> <ours function> <bare function> <largest ratio>
gate() {
    local filter="$1" ours_fn="$2" bare_fn="$3" limit="$4" out="$work/callgrind.out"
    valgrind --tool=callgrind --callgrind-out-file="$out" "$bin" --benchmark_filter="$filter" \
        --benchmark_min_time=0.01 >/dev/null 2>"$work/valgrind.log"
    local annotated="$work/annotated"
    callgrind_annotate --inclusive=yes --threshold=100 "$out" >"$annotated"
    local ours bare
    ours=$(awk -v f="$ours_fn" 'index($0, f) { gsub(",", "", $1); print $1; exit }' "$annotated")
    bare=$(awk -v f="$bare_fn" 'index($0, f) { gsub(",", "", $1); print $1; exit }' "$annotated")
    if [ -z "$ours" ] || [ -z "$bare" ]; then
        echo "$filter: gate functions not found" >&2
        failed=1
        return
    fi
    local verdict
    verdict=$(awk -v o="$ours" -v b="$bare" -v l="$limit" \
        'BEGIN { r = o / b; printf "%.3f %s", r, (r <= l ? "pass" : "FAIL") }')
    printf '%-60s ours %14s  bare %14s  ratio %s (limit %s)\n' "$filter" "$ours" "$bare" "$verdict" "$limit"
    case "$verdict" in *FAIL) failed=1 ;; esac
}

# Shrinking ResizePicture against QImage::scaled (Qt::FastTransformation) plus conversion to RGB32.
for size in 704/sh:480/dw:240/dh:135 704/sh:480/dw:480/dh:270 1920/sh:1080/dw:240/dh:135 1920/sh:1080/dw:480/dh:270; do
    gate "^BM_ResizePicture/sw:$size/" GateOurs GateBare 1.0
done

exit $failed
