#!/usr/bin/env bash
# Fails when a function or variable is defined twice in one process: in two
# of our shared libraries, or in a program (or test binary) and a shared
# library it loads. A static piece linked into two of them would give its
# state twice, and only symbol interposition would hide it. (A program may
# hold a static piece that a library it never loads holds too: the offline
# player and the session component both carry the player engine.)
#   check-symbols.sh <folder of the shared libraries> <program or folder>...
# A folder stands for every program in it (executable files but libraries).
set -euo pipefail
libs="$1"
shift

# Strong definitions only: text, data, bss and read-only data.
strong() { awk '$2 ~ /^[TDBR]$/ && $3 !~ /^(_end|_edata|__bss_start|_init|_fini)$/ {print $3}'; }

failed=0
shared="$(mktemp)"
trap 'rm -f "$shared"' EXIT
for so in "$libs"/lib*.so; do
  nm -D --defined-only "$so" | strong | sed "s|\$| $(basename "$so")|"
done | sort >"$shared"

twice="$(awk '{n[$1]++; where[$1] = where[$1] " " $2} END {for (s in n) if (n[s] > 1) print s ":" where[s]}' "$shared")"
if [ -n "$twice" ]; then
  echo "defined in more than one shared library:" >&2
  echo "$twice" | head -20 >&2
  failed=1
fi

programs=()
for arg in "$@"; do
  if [ -d "$arg" ]; then
    while IFS= read -r -d '' f; do programs+=("$f"); done \
      < <(find "$arg" -maxdepth 1 -type f -perm -u+x ! -name '*.so' -print0)
  else
    programs+=("$arg")
  fi
done

libdir="$(cd "$libs" && pwd -P)"
for program in "${programs[@]}"; do
  [ -x "$program" ] || continue
  # Our shared libraries the program loads, directly or through another.
  loaded="$(ldd "$program" 2>/dev/null | awk -v dir="$libdir/" 'index($3, dir) == 1 {n = $3; sub(/.*\//, "", n); print n}' |
    sort -u || true)"
  [ -n "$loaded" ] || continue
  # A library's variable that the program uses is copied into the program
  # (a copy relocation): one object, not two.
  copied="$(readelf -rW "$program" | awk '$3 == "R_X86_64_COPY" {sub(/@.*/, "", $5); print $5}' | sort -u)"
  both="$(nm --defined-only "$program" | strong | sort -u |
    join - <(awk 'NR == FNR {l[$1]; next} ($2 in l) {print $1}' <(echo "$loaded") "$shared" | sort -u) |
    join -v1 - <(echo "$copied") || true)"
  if [ -n "$both" ]; then
    echo "$(basename "$program") defines what a shared library defines:" >&2
    echo "$both" | head -20 >&2
    failed=1
  fi
done
exit "$failed"
