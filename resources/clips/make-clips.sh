#!/usr/bin/env bash
# Makes the committed test clips again (needs libavcodec with libx264, which
# the build machine has; CI never runs this). Builds MakeTestClips and writes
# the clips beside this script.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target MakeTestClips -j3
"$build/bin/MakeTestClips" "$here"
