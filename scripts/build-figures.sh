#!/usr/bin/env bash
# Reports what a build costs: a clean build on N processors with an empty
# compiler cache, the rebuild after a one-file change, and (optionally) the
# test suite, in a build folder of its own. Ends with the slowest steps and
# the processor time per folder, read from ninja's log.
#
#   scripts/build-figures.sh [--cpus N] [--touch FILE] [--tests] [--keep]
#     --cpus N    processors to run on (default 2): the first N of those the
#                 caller lets this script run on (its own affinity), printed
#                 beside the figures; the build runs with ninja's own job
#                 count for N processors
#     --show-cpus print the processors --cpus N takes, and build nothing
#     --touch F   the file the one-file change edits (default
#                 common/config/Module_DB_Access_Zelm.cpp)
#     --tests     also run the test suite, as the test command does
#     --keep      keep the build folder afterwards
#   BUILD_DIR     build folder (default build-figures); emptied first
#
# The machine may be shared: the load average before and after is printed
# beside the figures. Run one measurement at a time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-figures}"
cpus=2
touch_file="common/config/Module_DB_Access_Zelm.cpp"
tests=0
keep=0
show_cpus=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cpus) cpus="$2"; shift ;;
    --touch) touch_file="$2"; shift ;;
    --tests) tests=1 ;;
    --keep) keep=1 ;;
    --show-cpus) show_cpus=1 ;;
    -h|--help) sed -n '2,18p' "$0"; exit 0 ;;
    *) echo "build-figures: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

# The first N processors of a list such as "2-5,8" (as taskset prints the
# caller's affinity), joined by ",".
first_cpus() {
  local n="$1" part from to c
  local taken=()
  IFS=, read -ra parts <<<"$2"
  for part in "${parts[@]}"; do
    from="${part%-*}"
    to="${part#*-}"
    for ((c = from; c <= to && ${#taken[@]} < n; c++)); do taken+=("$c"); done
  done
  (IFS=,; echo "${taken[*]}")
}
allowed="$(taskset -cp $$ | sed 's/.*: //')"
pinned="$(first_cpus "$cpus" "$allowed")"
if [ "$(tr ',' '\n' <<<"$pinned" | wc -l)" -lt "$cpus" ]; then
  echo "build-figures: $cpus processors asked for, but this may run on only $allowed" >&2
  exit 2
fi
if [ $show_cpus -eq 1 ]; then echo "$pinned"; exit 0; fi

bash "$root/scripts/install-deps.sh"
export CCACHE_DISABLE=1
pin=(taskset -c "$pinned")
load() { cut -d' ' -f1-3 /proc/loadavg; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }
minutes() { awk -v s="$1" 'BEGIN { printf "%d:%02d", s / 60, s % 60 }'; }

rm -rf "$build"
load_before="$(load)"
t0="$(now)"
"${pin[@]}" cmake -S "$root" -B "$build" -G Ninja >/dev/null
t1="$(now)"
"${pin[@]}" cmake --build "$build" >"$build.log" 2>&1 || { tail -30 "$build.log"; exit 1; }
t2="$(now)"
cp "$build/.ninja_log" "$build.clean.ninja_log"

touch "$root/$touch_file"
t3="$(now)"
"${pin[@]}" cmake --build "$build" >>"$build.log" 2>&1 || { tail -30 "$build.log"; exit 1; }
t4="$(now)"
steps="$(awk 'NR > 1' "$build/.ninja_log" | wc -l)"
steps_clean="$(awk 'NR > 1' "$build.clean.ninja_log" | wc -l)"

test_s=""
if [ $tests -eq 1 ]; then
  t5="$(now)"
  "${pin[@]}" ctest --test-dir "$build" --timeout 600 -j "$cpus" >"$build.tests.log" 2>&1 || true
  t6="$(now)"
  test_s="$(seconds "$t5" "$t6")"
fi
load_after="$(load)"

echo "== build figures on $cpus processors ($pinned of the $(nproc --all) on the machine; the caller allowed $allowed), empty compiler cache"
echo "load average before: $load_before   after: $load_after"
echo "configure:               $(minutes "$(seconds "$t0" "$t1")")"
echo "clean build:             $(minutes "$(seconds "$t1" "$t2")")  ($steps_clean steps)"
echo "after touching $touch_file: $(minutes "$(seconds "$t3" "$t4")")  ($((steps - steps_clean)) steps)"
if [ -n "$test_s" ]; then
  echo "test suite:              $(minutes "$test_s")  ($(grep -E 'tests passed|tests failed' "$build.tests.log" | tail -1))"
fi

# Processor time of the clean build: the slowest steps, then per folder.
echo
echo "== slowest steps of the clean build (seconds)"
awk 'NR > 1 { printf "%7.1f  %s\n", ($2 - $1) / 1000, $4 }' "$build.clean.ninja_log" | sort -rn | head -25 || true
echo
echo "== processor time per folder and kind (seconds; compile / link)"
awk 'NR > 1 {
    t = ($2 - $1) / 1000; out = $4
    kind = (out ~ /\.o$/) ? "compile" : "link/other"
    split(out, p, "/"); folder = p[1]
    if (out ~ /\.dir\//) { sub(/\.dir\/.*/, "", out); n = split(out, q, "/"); folder = p[1] "/" q[n] }
    sum[folder, kind] += t; folders[folder] = 1; total[kind] += t
  }
  END {
    for (f in folders) printf "%8.0f %8.0f  %s\n", sum[f, "compile"], sum[f, "link/other"], f
    printf "%8.0f %8.0f  total\n", total["compile"], total["link/other"]
  }' "$build.clean.ninja_log" | sort -rn | head -40 || true

if [ $keep -eq 0 ]; then rm -rf "$build"; fi
