# shellcheck shell=bash
# Sourced by the scripts that run the programs on a virtual screen
# (scripts/test-start.sh, scripts/demo-screenshots.sh); they define `fail`.
#
#   virtual_screen <log file>   starts Xvfb (1920x1080) on a free display, sets
#                               `xvfb` to its process id (the caller ends it)
#                               and exports DISPLAY and QT_QPA_PLATFORM=xcb
#   free_port                   a port nothing listens on at either demo address

virtual_screen() {
  local display=""
  for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
  done
  [ -n "$display" ] || fail "no free display number"
  Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >"$1" 2>&1 &
  # shellcheck disable=SC2034  # read by the caller
  xvfb=$!
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start"
  export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
}

free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.2/$p") 2>/dev/null && ! (exec 3<>"/dev/tcp/127.0.0.3/$p") 2>/dev/null; then
      echo "$p"
      return
    fi
  done
}
