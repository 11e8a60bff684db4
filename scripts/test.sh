#!/usr/bin/env bash
# Builds if needed and runs the whole test suite; ends with CTest's summary
# and a non-zero exit on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
jobs="$(nproc)"
exec ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$jobs" "$@"
