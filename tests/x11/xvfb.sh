# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the end-to-end tests that need an X server.
#   wait_for SECONDS COMMAND...  polls every 0.2 s until the command succeeds
#   start_xvfb DIR [SCREEN]      starts a private Xvfb on a display it picks
#                                itself (written to DIR/display), waits until
#                                it answers and exports DISPLAY
# The server's process id is added to the caller's array `pids`, which the
# caller's exit trap stops.

wait_for() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

start_xvfb() {
  local dir=$1 screen=${2:-1024x768x24}
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 30 test -s "$dir/display" || { echo "Xvfb did not start (see $dir/xvfb.log)" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$dir/display")"
  wait_for 30 xdpyinfo || { echo "Xvfb does not answer on $DISPLAY" >&2; return 1; }
}
