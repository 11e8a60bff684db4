#!/usr/bin/env bash
# Builds if needed and starts the main client from the development build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" --target Feltmark
exec "$build/bin/Feltmark" "$@"
