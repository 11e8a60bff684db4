#!/usr/bin/env bash
# Fails when a tracked C++ source or header differs from .clang-format.
# To mend: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed" >&2
  exit 1
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 -r -P "$(nproc)" -n 16 clang-format --dry-run --Werror
