#!/usr/bin/env bash
# The display benchmarks' instruction gates, run by hand (not by the test
# command): each case runs one benchmark under callgrind and compares the
# inclusive instructions of our side with its bare counterpart, which the
# benchmark calls equally often. Qt converts large pictures on its pool
# threads; our side never does, so every instruction of the other threads is
# counted to the bare side.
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

# gate <benchmark filter> <ours function> <bare function> <largest ratio, or - to report only>
gate() {
    local filter="$1" ours_fn="$2" bare_fn="$3" limit="$4" out="$work/callgrind.out"
    rm -f "$out"*
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out" "$bin" \
        --benchmark_filter="$filter" --benchmark_min_time=0.01 >/dev/null 2>"$work/valgrind.log"
    local annotated="$work/annotated"
    callgrind_annotate --inclusive=yes --threshold=100 "$out-01" >"$annotated"
    local ours bare pooled
    ours=$(awk -v f="$ours_fn(" 'index($0, f) { gsub(",", "", $1); print $1; exit }' "$annotated")
    bare=$(awk -v f="$bare_fn(" 'index($0, f) { gsub(",", "", $1); print $1; exit }' "$annotated")
    pooled=$(cat "$out"-* | awk '/^totals:/ { n++; if (n > 1) s += $2 } END { print s + 0 }')
    [ -n "$bare" ] && bare=$((bare + pooled))
    if [ -z "$ours" ] || [ -z "$bare" ]; then
        echo "$filter: gate functions not found" >&2
        failed=1
        return
    fi
    local verdict
    verdict=$(awk -v o="$ours" -v b="$bare" -v l="$limit" \
        'BEGIN { r = o / b; printf "%.3f %s", r, (l == "-" ? "reported" : r <= l ? "pass" : "FAIL") }')
    printf '%-60s ours %14s  bare %14s  ratio %s (limit %s)\n' "$filter" "$ours" "$bare" "$verdict" "$limit"
    case "$verdict" in *FAIL) failed=1 ;; esac
}

# Shrinking ResizePicture against QImage::scaled (Qt::FastTransformation) plus conversion to RGB32.
for size in 704/sh:480/dw:240/dh:135 704/sh:480/dw:480/dh:270 1920/sh:1080/dw:240/dh:135 1920/sh:1080/dw:480/dh:270; do
    gate "^BM_ResizePicture/sw:$size/" GateOurs GateBare 1.0
done

# A tile's cost per displayed picture (take and paint) against QImage::scaled
# (Qt::FastTransformation) painted by a plain widget: gated with the on-screen
# text, border and overlays off, reported with them on.
for source in 704/sh:480 1920/sh:1080; do
    for tile in 240/th:135 480/th:270 1920/th:1080; do
        gate "^BM_TileCost/sw:$source/tw:$tile/overlays:0/" GateTileOurs GateTileBare 1.10
        gate "^BM_TileCost/sw:$source/tw:$tile/overlays:1/" GateTileOurs GateTileBare -
    done
done

exit $failed
