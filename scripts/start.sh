#!/usr/bin/env bash
# Builds if needed and starts the main client on its installation folder.
#
#   bash scripts/start.sh               the demo: on a first start (no database in the
#                                       installation folder) the demo installation is made;
#                                       on the demo's folder the simulated recorders start
#                                       beside the client and end with it
#   bash scripts/start.sh --real        the client alone, on whatever the folder holds
#   bash scripts/start.sh --reset-demo  removes the demo's folder (only one the demo made),
#                                       then starts on a new demo
#
#   CADDOW_HOME        the installation folder (default $XDG_DATA_HOME/caddow or
#                      ~/.local/share/caddow); a folder holding a database of its own
#                      starts the client alone
#   BUILD_DIR          build folder (default: build)
#   CADDOW_DEMO_PORTS  the demo recorders' ports when the demo is made
#                      ("<session>,<http>[,<event control>]"; the event control port is
#                      two above the session port unless given)
#
# Other arguments go to the client.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
bin="$build/bin"

real=0
reset=0
args=()
for a in "$@"; do
  case "$a" in
    --real) real=1 ;;
    --reset-demo) reset=1 ;;
    *) args+=("$a") ;;
  esac
done

data="${XDG_DATA_HOME:-}"
[[ "$data" == /* ]] || data="$HOME/.local/share"
home="${CADDOW_HOME:-$data/caddow}"
export CADDOW_HOME="$home"
database="$home/Database/Database.mdb"
marker="$home/caddow-demo"
pidfile="$home/SimRecorder.pid"

say() { echo "start: $*"; }

# A client holds the folder's lock while it runs.
client_running() {
  [ -e "$home/Feltmark.lock" ] && ! flock -n "$home/Feltmark.lock" true 2>/dev/null
}

# Ends the demo's recorder that a pid file names, if it is still the one
# serving this folder's configuration.
end_recorder() {
  local pid="$1"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  local cmdline
  cmdline="$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" || true)"
  [[ "$cmdline" == *SimRecorder*"$home/simrec.conf"* ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

end_stale_recorder() {
  [ -f "$pidfile" ] || return 0
  local pid
  pid="$(head -c 32 "$pidfile" 2>/dev/null || true)"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    say "ending the simulated recorder left by an earlier start (process $pid)"
    end_recorder "$pid"
  fi
  rm -f "$pidfile"
}

if [ "$reset" = 1 ]; then
  if [ ! -e "$home" ]; then
    say "$home does not exist; nothing to reset"
  elif [ -L "$home" ] || [ -L "$marker" ] || [ ! -f "$marker" ]; then
    echo "start: $home was not made by the demo (no $(basename "$marker") in it); it is left as it is" >&2
    exit 1
  elif client_running; then
    echo "start: a client is running on $home; end it first" >&2
    exit 1
  else
    end_stale_recorder
    rm -rf -- "$home"
    say "removed the demo installation $home"
  fi
fi

if [ "$real" = 1 ]; then
  bash "$root/scripts/build.sh" --target Feltmark
  exec "$bin/Feltmark" "${args[@]}"
fi

# The demo needs its recorders, its maker and its clips (made once).
if ! compgen -G "$bin/clips/demo-*-ch16.clip" >/dev/null; then
  say "the first start also makes the demo's 16 camera-size clips (a few minutes on two cores)"
fi
bash "$root/scripts/build.sh" --target Feltmark SimRecorder MakeDemoInstallation demo_clips

if [ ! -e "$database" ] && [ ! -L "$database" ]; then
  ports=()
  [ -n "${CADDOW_DEMO_PORTS:-}" ] && ports=(--ports "$CADDOW_DEMO_PORTS")
  made=0
  "$bin/MakeDemoInstallation" "${ports[@]}" "$home" || made=$?
  if [ "$made" != 0 ]; then
    echo "start: no demo installation; --real starts the client alone on $home" >&2
    exit "$made"
  fi
fi

if [ ! -f "$marker" ] || [ -L "$marker" ]; then
  # An installation of the user's own: the client alone. A database it
  # cannot open is reported by the client, never replaced.
  exec "$bin/Feltmark" "${args[@]}"
fi

if client_running; then
  # The client says so itself and ends; the running one keeps its recorders.
  exec "$bin/Feltmark" "${args[@]}"
fi
end_stale_recorder

mkdir -p "$home/log"
out="$home/log/SimRecorder.out"
"$bin/SimRecorder" "$home/simrec.conf" >"$out" 2>&1 &
recorder=$!
echo "$recorder" >"$pidfile"

client=""
finish() {
  trap - EXIT INT TERM HUP
  end_recorder "$recorder"
  wait "$recorder" 2>/dev/null || true
  rm -f "$pidfile"
}
# A signal to the start command alone reaches the client too, which ends
# through its own exit sequence before the recorders go; bash runs a trap
# only once the command it waits for has ended, so the client runs in the
# background and the start command waits for it.
forward() {
  if [ -n "$client" ]; then
    kill -"$1" "$client" 2>/dev/null || true
    wait "$client" 2>/dev/null || true
  fi
}
trap finish EXIT
trap 'forward INT; finish; exit 130' INT
trap 'forward TERM; finish; exit 143' TERM
trap 'forward HUP; finish; exit 129' HUP

for _ in $(seq 100); do
  grep -qx ready "$out" 2>/dev/null && break
  kill -0 "$recorder" 2>/dev/null || break
  sleep 0.1
done
if ! grep -qx ready "$out" 2>/dev/null; then
  echo "start: the simulated recorders did not start:" >&2
  cat "$out" >&2
  exit 1
fi
say "simulated recorders (their output goes to $out):"
grep -vx ready "$out" | sed 's/^/  /'
# The port this demo's own events are raised on (another demo may hold the usual one).
control="$(sed -n 's/^demo-vorn event control \([0-9.]*\):\([0-9]*\)$/\1\/\2/p' "$out" | head -n 1)"
if [ -n "$control" ]; then
  say "raise an event by hand: echo 'raise 5 motion' >/dev/tcp/$control"
fi

status=0
"$bin/Feltmark" "${args[@]}" <&0 &
client=$!
wait "$client" || status=$?
client=""
exit "$status"
