#!/usr/bin/env bash
# The soak of the session control and the streaming control together
# against simulated recorders that drop every connection and refuse logins
# for a few seconds, again and again: ten minutes with a drop every 30 s
# unless SOAK_SECONDS and SOAK_DROP_SECONDS say otherwise. The test suite
# runs a short form of the same test.
#   BUILD_DIR   build folder (default: build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" --target client_tests
CADDOW_SOAK_SECONDS="${SOAK_SECONDS:-600}" CADDOW_SOAK_DROP_SECONDS="${SOAK_DROP_SECONDS:-30}" \
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  "$build/tests/client_tests" --gtest_filter='SessionAndStreamingTest.Soak*'
