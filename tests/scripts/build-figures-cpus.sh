#!/usr/bin/env bash
# build-figures.sh pins its build to the first N processors of those its
# caller allowed, never to processors 0..N-1 the caller may have kept from it.
#   build-figures-cpus.sh SOURCE_DIR
set -euo pipefail
script="$1/scripts/build-figures.sh"
allowed="$(taskset -cp $$ | sed 's/.*: //')"
# Every processor this test may run on, one a line.
mine() { tr ',' '\n' <<<"$allowed" | while IFS=- read -r from to; do seq "$from" "${to:-$from}"; done; }
mapfile -t cpus < <(mine)
if [ "${#cpus[@]}" -lt 2 ]; then echo "one processor allowed: nothing to tell apart"; exit 77; fi
fail=0
expect() {  # expected, then the command
  local want="$1" got
  shift
  got="$("$@" 2>&1)" || true
  if [ "$got" != "$want" ]; then echo "FAIL: $*: \"$got\", expected \"$want\""; fail=1; fi
}
last="${cpus[-1]}"
before="${cpus[-2]}"
expect "$last" taskset -c "$last" bash "$script" --cpus 1 --show-cpus
expect "$before,$last" taskset -c "$before,$last" bash "$script" --cpus 2 --show-cpus
expect "build-figures: 2 processors asked for, but this may run on only $last" \
  taskset -c "$last" bash "$script" --cpus 2 --show-cpus
exit $fail
