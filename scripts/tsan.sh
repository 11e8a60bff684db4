#!/usr/bin/env bash
# Runs test suites under ThreadSanitizer: clang's runtime, which sees every
# wait the code makes (the timed waits included), in its own build folder
# (build-tsan), each test case in a process of its own as CTest runs them.
# scripts/tsan.supp names what the tool cannot see for itself: Qt's queued
# calls, which hand their data from thread to thread inside the Qt library,
# built without the tool. Prints every report and a summary line per suite;
# the exit is non-zero when a test fails or the tool reports anything.
#
#   scripts/tsan.sh [--jobs P] [suite...]   suites: session streaming (the default)
#   BUILD_DIR   build folder (default build-tsan)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-tsan}"
jobs=3
suites=()
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs="$2"; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) suites+=("$1") ;;
  esac
  shift
done
[ ${#suites[@]} -gt 0 ] || suites=(session streaming)

bash "$root/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  # clang calls the atomic library for the packed atomic header of the shared
  # buffer caches.
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSANITIZE=thread -DCADDOW_BUILD_BENCH=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS=-latomic -DCMAKE_EXE_LINKER_FLAGS=-latomic >/dev/null
fi
targets=()
for s in "${suites[@]}"; do targets+=("${s}_tests"); done
# The programs and data the tests start or read beside the programs.
cmake --build "$build" -j "${TSAN_BUILD_JOBS:-3}" --target "${targets[@]}" SimRecorder test_clips database_template

work="$build/tsan-work"
rm -rf "$work"
mkdir -p "$work"
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=0 second_deadlock_stack=1 exitcode=66"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

# One test case: its log, and its exit status beside it.
run_case() {
  local binary="$1" name="$2" log="$3"
  (cd "$build" && timeout 600 "$binary" --gtest_filter="$name" >"$log" 2>&1)
  echo $? >"$log.rc"
}
export -f run_case
export build

status=0
for s in "${suites[@]}"; do
  binary="$build/tests/${s}_tests"
  # "Suite." lines, then "  Case" lines: the full names.
  "$binary" --gtest_list_tests | awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' >"$work/$s.list"
  mkdir -p "$work/$s"
  awk -v dir="$work/$s" -v bin="$binary" '{print bin "\t" $0 "\t" dir "/" NR ".log"}' "$work/$s.list" |
    xargs -P "$jobs" -d '\n' -n 1 bash -c 'IFS=$'"'"'\t'"'"' read -r b n l <<<"$0"; run_case "$b" "$n" "$l"'
  total=0 failed=0 reported=0 reports=0
  while IFS= read -r log; do
    total=$((total + 1))
    rc="$(cat "$log.rc")"
    n="$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)"
    name="$(sed -n "$(basename "$log" .log)p" "$work/$s.list")"
    if [ "$n" -gt 0 ]; then
      reported=$((reported + 1)); reports=$((reports + n))
      echo "==== $s: $name: $n report(s)"
      sed -n '/^WARNING: ThreadSanitizer/,/^==================$/p' "$log"
    fi
    if [ "$rc" != 0 ] && [ "$rc" != 66 ]; then
      failed=$((failed + 1))
      echo "==== $s: $name: failed (exit $rc), see $log"
    fi
  done < <(ls "$work/$s"/*.log | sort -V)
  echo "tsan: $s: $total tests, $failed failed, $reported with reports ($reports reports)"
  [ $failed -eq 0 ] && [ $reported -eq 0 ] || status=1
done
exit $status
