#!/usr/bin/env bash
# The start command's own test, on a virtual screen (Xvfb, 1920x1080); not
# part of the test suite or of CI. On a fresh installation folder it checks:
#   1. within 20 s of the build's end, scripts/start.sh shows the main viewer's
#      16-split with a moving picture in every tile (two screenshots differ in
#      every tile but the PTZ cameras', which show a still picture), and names
#      the port its events are raised on, where the recorder answers;
#   2. ending the client ends the simulated recorders: no child left, the port free;
#   3. Ctrl-C (SIGINT to the start command's process group) does the same, and
#      so does SIGTERM to the start command alone (handed on to the client);
#   4. kill -9 of the client alone: the start command ends the recorders;
#   5. kill -9 of the start command and the client leaves the recorders, which the
#      next start ends (its pid file) before starting its own;
#   6. --reset-demo makes the demo anew, and refuses a folder the demo did not
#      make (every byte left as it was);
#   7. a folder holding an installation of its own starts the client alone: no
#      recorder, nothing of the demo written into it.
# The screenshots stay in the work folder it names at the end (KEEP=1 keeps the
# whole folder). Exits non-zero on the first check that fails.
#   BUILD_DIR   build folder (default: build)
#   GRID_RECT   the video area on the screen, x,y,width,height (default: the
#               main viewer's at 1920x1080)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bin="$build/bin"
rect="${GRID_RECT:-22,42,1622,882}"

bash "$root/scripts/build.sh" --target Feltmark SimRecorder MakeDemoInstallation demo_clips ScreenGrab
built=$(date +%s%3N)  # milliseconds

work="$(mktemp -d "${TMPDIR:-/tmp}/caddow-start-test.XXXXXX")"
home="$work/home"
xvfb=""
spid=""

fail() {
  failed=1
  echo "test-start: FAILED: $*" >&2
  exit 1
}

cleanup() {
  [ -n "$spid" ] && kill -KILL -- "-$spid" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  if [ "${KEEP:-0}" = 1 ] || [ -n "${failed:-}" ]; then
    echo "test-start: the work folder stays: $work"
  else
    find "$work" -mindepth 1 -maxdepth 1 ! -name '*.png' -exec rm -rf {} +
    echo "test-start: screenshots in $work"
  fi
}
trap 'failed=1' ERR
trap cleanup EXIT

# A display of our own, and free ports.
. "$root/scripts/virtual-screen.sh"
virtual_screen "$work/xvfb.log"
vtc=$(free_port)
http=$(free_port)
[ "$vtc" != "$http" ] || http=$((vtc + 1))

run=0
start() {
  run=$((run + 1))
  CADDOW_HOME="$home" CADDOW_DEMO_PORTS="$vtc,$http" setsid bash "$root/scripts/start.sh" "$@" \
    >"$work/start-$run.log" 2>&1 &
  spid=$!
  client=""
  recorder=""
  for _ in $(seq 300); do
    client="$(pgrep -P "$spid" -x Feltmark || true)"
    [ -n "$client" ] && [ -f "$home/SimRecorder.pid" ] && break
    kill -0 "$spid" 2>/dev/null || fail "the start command ended: $(cat "$work/start-$run.log")"
    sleep 0.1
  done
  [ -n "$client" ] || fail "no client after 30 s (run $run)"
  recorder="$(cat "$home/SimRecorder.pid")"
}

alive() { kill -0 "$1" 2>/dev/null; }
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.2/$vtc") 2>/dev/null; }

# Waits for the start command to end, then checks nothing of it is left.
expect_all_ended() {
  local what="$1"
  for _ in $(seq 150); do alive "$spid" || break; sleep 0.1; done
  alive "$spid" && fail "$what: the start command did not end"
  alive "$recorder" && fail "$what: the simulated recorder (process $recorder) is left"
  pgrep -g "$spid" >/dev/null && fail "$what: a child is left: $(pgrep -g "$spid" -a)"
  port_free || fail "$what: port $vtc is still taken"
  [ -e "$home/SimRecorder.pid" ] && fail "$what: the pid file is left"
  echo "test-start: ok: $what"
  spid=""
}

# 1. The first start: moving pictures in all 16 tiles within 20 s.
start
moving=0
while :; do
  "$bin/ScreenGrab" "$work/shot-1.png"
  sleep 2
  "$bin/ScreenGrab" "$work/shot-2.png"
  # The demo's two PTZ cameras (tiles 1 and 2) show where they look: a
  # picture that stands still until the camera moves.
  if "$bin/ScreenGrab" --compare "$work/shot-1.png" "$work/shot-2.png" "$rect" 4 4 1,2 >"$work/compare.txt"; then
    moving=1
  fi
  elapsed=$(($(date +%s%3N) - built))
  [ "$moving" = 1 ] && break
  [ "$elapsed" -gt 20000 ] && break
done
cat "$work/compare.txt"
[ "$moving" = 1 ] || fail "not every tile showed a moving picture within 20 s of the build"
echo "test-start: ok: 16 tiles showing video (the PTZ cameras' still), $((elapsed / 1000)).$((elapsed % 1000 / 100)) s after the build"

# The start command names the port this demo's events are raised on, and
# the recorder answers there.
raise="$(sed -n "s|^start: raise an event by hand: echo 'raise 5 motion' >/dev/tcp/\(127\.0\.0\.2/[0-9]*\)$|\1|p" \
  "$work/start-$run.log")"
[ -n "$raise" ] || fail "the start command did not name the event control port: $(cat "$work/start-$run.log")"
answer="$(exec 3<>"/dev/tcp/$raise" && echo 'raise 5 motion' >&3 && timeout 5 head -n 1 <&3)" || true
[ "$answer" = ok ] || fail "raise on $raise was answered '$answer'"
echo "test-start: ok: an event raised on the port the start command named ($raise)"

# 2. The client ends: so do the recorders.
kill -TERM "$client"
expect_all_ended "the client ended"

# 3. Ctrl-C.
start
sleep 2
kill -INT -- "-$spid"
expect_all_ended "Ctrl-C"

# 3b. SIGTERM to the start command alone: the client ends through its exit
#     sequence, then the recorders.
start
sleep 2
kill -TERM "$spid"
expect_all_ended "SIGTERM to the start command"

# 4. kill -9 of the client alone.
start
sleep 2
kill -KILL "$client"
expect_all_ended "kill -9 of the client"

# 5. kill -9 of the start command and the client: the next start ends the
#    recorder left behind.
start
sleep 2
old="$recorder"
kill -KILL "$spid" "$client"
sleep 0.5
alive "$old" || fail "kill -9: the recorder was expected to be left running"
spid=""
start
alive "$old" && fail "the next start left the earlier recorder (process $old) running"
[ "$recorder" != "$old" ] || fail "the pid file still names the earlier recorder"
grep -q "ending the simulated recorder left by an earlier start (process $old)" "$work/start-$run.log" ||
  fail "the next start did not say it ended the earlier recorder"
echo "test-start: ok: the next start ended the recorder a kill -9 left"
kill -TERM "$client"
expect_all_ended "the client ended after the restart"
# 6. --reset-demo: the demo folder is made anew; a folder of the user's own
#    is refused and keeps every byte.
touch "$home/left-by-the-test"
start --reset-demo
[ -e "$home/left-by-the-test" ] && fail "--reset-demo left the earlier demo folder's files"
grep -q "removed the demo installation" "$work/start-$run.log" || fail "--reset-demo did not say it removed the demo"
kill -TERM "$client"
expect_all_ended "--reset-demo made the demo anew"

own="$work/own"
mkdir -p "$own"
cp -a "$home/Database" "$home/Images" "$own/"
echo "mine" >"$own/notes.txt"
sums() { (cd "$own" && find . -type f -exec sha256sum {} + | sort); }
before="$(sums)"
refused=0
CADDOW_HOME="$own" bash "$root/scripts/start.sh" --reset-demo >"$work/reset-own.log" 2>&1 || refused=$?
[ "$refused" = 1 ] || fail "--reset-demo on a folder of the user's own ended with $refused"
grep -q "was not made by the demo" "$work/reset-own.log" || fail "--reset-demo did not say why it refused"
[ "$(sums)" = "$before" ] || fail "--reset-demo changed a folder of the user's own"
echo "test-start: ok: --reset-demo refused a folder of the user's own, every byte kept"

# 7. An installation of the user's own: the client alone (the start command
#    becomes the client).
CADDOW_HOME="$own" setsid bash "$root/scripts/start.sh" >"$work/start-own.log" 2>&1 &
spid=$!
for _ in $(seq 300); do
  [ "$(cat "/proc/$spid/comm" 2>/dev/null)" = Feltmark ] && break
  alive "$spid" || fail "the client on an installation of its own ended: $(cat "$work/start-own.log")"
  sleep 0.1
done
[ "$(cat "/proc/$spid/comm" 2>/dev/null)" = Feltmark ] || fail "no client on an installation of its own"
sleep 2
pgrep -g "$spid" -x SimRecorder >/dev/null && fail "a recorder started beside an installation of its own"
for f in caddow-demo simrec.conf SimRecorder.pid; do
  [ -e "$own/$f" ] && fail "the start command wrote $f into an installation of its own"
done
[ "$(cat "$own/notes.txt")" = mine ] || fail "the user's file changed"
kill -TERM "$spid"
for _ in $(seq 150); do alive "$spid" || break; sleep 0.1; done
alive "$spid" && fail "the client on an installation of its own did not end"
spid=""
echo "test-start: ok: an installation of its own starts the client alone"
echo "test-start: all passed"
