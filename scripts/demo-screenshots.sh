#!/usr/bin/env bash
# The README's screenshots of the demo, made on a virtual screen (Xvfb,
# 1920x1080) by the start command itself; not part of the test suite or of CI.
# For each window (the main viewer, then the event monitor, the e-map and the
# playback window, each opened at the start over the main viewer) it makes a
# demo in a folder of its own, starts it with scripts/start.sh, waits until
# the demo's first motion event has come (the e-map flashes it), and saves
# the screen shrunk to 960 pixels in 256 colours as
#   docs/demo/<window>.png          (each well under 200 KB)
#   BUILD_DIR   build folder (default: build)
#   OUT_DIR     where the pictures go (default: docs/demo)
#   WAIT        seconds from the client's start to the picture (default: 40)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bin="$build/bin"
out="${OUT_DIR:-$root/docs/demo}"
wait_s="${WAIT:-40}"

bash "$root/scripts/build.sh" --target Feltmark SimRecorder MakeDemoInstallation demo_clips ScreenGrab
mkdir -p "$out"

work="$(mktemp -d "${TMPDIR:-/tmp}/caddow-shots.XXXXXX")"
xvfb=""
spid=""
cleanup() {
  if [ -n "$spid" ]; then
    kill -TERM -- "-$spid" 2>/dev/null || true
    sleep 1
    kill -KILL -- "-$spid" 2>/dev/null || true
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "demo-screenshots: FAILED: $*" >&2
  exit 1
}

# A display of our own, and free ports.
. "$root/scripts/virtual-screen.sh"
virtual_screen "$work/xvfb.log"

shot() {
  local name="$1" window="$2"
  local home="$work/home-$name"
  local vtc http
  vtc=$(free_port)
  http=$(free_port)
  [ "$vtc" != "$http" ] || http=$((vtc + 1))
  local extra=()
  [ -n "$window" ] && extra=(--start-window "$window")
  "$bin/MakeDemoInstallation" --ports "$vtc,$http" "${extra[@]}" "$home" >/dev/null
  CADDOW_HOME="$home" setsid bash "$root/scripts/start.sh" >"$work/start-$name.log" 2>&1 &
  spid=$!
  local client=""
  for _ in $(seq 300); do
    client="$(pgrep -P "$spid" -x Feltmark || true)"
    [ -n "$client" ] && break
    kill -0 "$spid" 2>/dev/null || fail "the start command ended: $(cat "$work/start-$name.log")"
    sleep 0.1
  done
  [ -n "$client" ] || fail "no client after 30 s ($name)"
  sleep "$wait_s"
  "$bin/ScreenGrab" --small 960 "$out/$name.png"
  kill -TERM "$client"
  for _ in $(seq 100); do kill -0 "$spid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "-$spid" 2>/dev/null || true
  spid=""
  local size
  size=$(stat -c %s "$out/$name.png")
  [ "$size" -lt 204800 ] || fail "$out/$name.png is $size bytes, above 200 KB"
  echo "demo-screenshots: $out/$name.png ($((size / 1024)) KB)"
}

shot main-viewer ""
shot event-monitor events
shot e-map emap
shot playback playback
