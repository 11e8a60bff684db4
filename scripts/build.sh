#!/usr/bin/env bash
# Installs what is missing, builds the programs' codec libraries once (see
# build-decoders.sh), configures once and builds. Quick when nothing changed.
#   BUILD_DIR   build folder (default: build)
#   SANITIZE    e.g. address,undefined for a sanitizer build (use its own BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build-decoders.sh" "$build"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DSANITIZE="${SANITIZE:-}"
fi
cmake --build "$build" "$@"
