#!/usr/bin/env bash
# Fails when a program does not load the codec libraries built for it
# (scripts/build-decoders.sh) or still loads what only Debian's full
# libavcodec brings, or SDL2 at its start. Ends with 77 (skipped) when they were not built.
#   check-decoders.sh <folder of the programs> <program>...
set -euo pipefail
bin="$(cd "$1" && pwd -P)"
shift
if ! ls "$bin"/decoders/libavcodec.so.* >/dev/null 2>&1; then
  echo "check-decoders: no codec libraries in $bin/decoders (scripts/build-decoders.sh did not build them)"
  exit 77
fi
unset LD_LIBRARY_PATH LD_PRELOAD
failed=0
for name in "$@"; do
  loaded="$(LD_TRACE_LOADED_OBJECTS=1 "$bin/$name")"
  for lib in libavcodec libavutil libswscale; do
    where="$(echo "$loaded" | awk -v l="$lib.so." 'index($1, l) == 1 {print $3}')"
    case "$where" in
      "$bin/decoders/"*) ;;
      *) echo "$name loads $lib from ${where:-nowhere}, not from $bin/decoders" >&2; failed=1 ;;
    esac
  done
  # Libraries only the full build's encoders and pictures need, and SDL2,
  # which a program opens when it first plays a sound or reads a joystick.
  extra="$(echo "$loaded" | awk '{print $1}' | grep -E '^lib(x265|x264|aom|dav1d|rav1e|SvtAv1Enc|vpx|rsvg-2|codec2|zvbi|SDL2-2\.0)\.' || true)"
  if [ -n "$extra" ]; then
    echo "$name still loads: $(echo "$extra" | tr '\n' ' ')" >&2
    failed=1
  fi
done
exit "$failed"
