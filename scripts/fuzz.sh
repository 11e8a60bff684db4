#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, folder build-fuzz) and runs each one, then
# reports runs, coverage and findings per target. Non-zero exit when a
# target finds something, fails to start or does not build.
#
#   scripts/fuzz.sh [--smoke] [--time S] [--runs N] [--jobs P] [target...]
#     --smoke   CI's short run: the seeds plus a few seconds per target (3 s)
#     --time S  seconds per target (default 60)
#     --runs N  inputs per target (default: no limit; whichever of time and
#               runs comes first ends the target)
#     --jobs P  targets run at once (default 1; one process each)
#     target    names without "fuzz_" (default: every target built)
#   BUILD_DIR   build folder (default build-fuzz)
#   FUZZ_BIN    run the targets of this folder as they are, without building
#               (a copy of <build folder>/bin, for runs that go on while the
#               tree is rebuilt)
#   FUZZ_WORK   where the growing corpora, logs and findings go (default
#               <build folder>/fuzz-work); the committed seeds stay untouched
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-fuzz}"
seconds=60
runs=-1
jobs=1
smoke=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1; seconds=3 ;;
    --time) seconds="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) targets+=("$1") ;;
  esac
  shift
done

bin="${FUZZ_BIN:-$build/bin}"
if [ -z "${FUZZ_BIN:-}" ]; then
  bash "$root/scripts/install-deps.sh"
  if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCADDOW_FUZZ=ON >/dev/null
  fi
  cmake --build "$build" --target fuzz -j "${FUZZ_BUILD_JOBS:-3}"
fi

if [ ${#targets[@]} -eq 0 ]; then
  for t in "$bin"/fuzz_*; do
    [ -x "$t" ] && [ "${t%.dict}" = "$t" ] && targets+=("$(basename "$t" | sed 's/^fuzz_//')")
  done
fi

work="${FUZZ_WORK:-$build/fuzz-work}"
if [ $smoke -eq 1 ]; then work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT; fi
mkdir -p "$work/logs"

# One target: the growing corpus first (new inputs go there), then the seeds.
run_one() {
  local name="$1" exe="$bin/fuzz_$1"
  local corpus="$work/corpus/$name" findings="$work/findings/$name" log="$work/logs/$name.log"
  mkdir -p "$corpus" "$findings"
  local args=(-max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -close_fd_mask=1 -artifact_prefix="$findings/")
  [ -f "$exe.dict" ] && args+=(-dict="$exe.dict")
  local seeds="$root/fuzz/corpus/$name"
  [ -d "$seeds" ] || seeds=""
  local start=$SECONDS
  "$exe" "${args[@]}" "$corpus" $seeds >"$log" 2>&1
  echo $? >"$log.rc"
  echo $((SECONDS - start)) >"$log.time"
}

running=0
for name in "${targets[@]}"; do
  if [ ! -x "$bin/fuzz_$name" ]; then
    echo "fuzz: no target fuzz_$name" >&2
    exit 1
  fi
  run_one "$name" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true

# The report: runs, coverage (edges, features), corpus, speed and findings.
status=0
printf '%-18s %10s %6s %6s %8s %8s %6s %s\n' target runs cov ft corpus exec/s secs findings
for name in "${targets[@]}"; do
  log="$work/logs/$name.log"
  rc="$(cat "$log.rc" 2>/dev/null || echo 1)"
  last="$(grep -E '^#[0-9]+' "$log" | tail -1 || true)"
  n="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corp="$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")"
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  found="$(find "$work/findings/$name" -type f | wc -l)"
  note=""
  if [ "$found" -gt 0 ]; then note="$found in $work/findings/$name"; fi
  if [ "$rc" != 0 ] && [ "$found" -eq 0 ]; then note="exit $rc, see $log"; fi
  [ "$rc" != 0 ] || [ "$found" -gt 0 ] && status=1
  printf '%-18s %10s %6s %6s %8s %8s %6s %s\n' "$name" "${n:--}" "${cov:--}" "${ft:--}" "${corp:--}" \
    "${speed:--}" "$(cat "$log.time" 2>/dev/null || echo -)" "${note:-none}"
done
if [ $status -ne 0 ] && [ $smoke -eq 1 ]; then
  for name in "${targets[@]}"; do
    if [ "$(cat "$work/logs/$name.log.rc")" != 0 ]; then echo "---- $name"; tail -60 "$work/logs/$name.log"; fi
  done
fi
exit $status
