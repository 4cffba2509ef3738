#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end driving of kravona-fake-client under a private Xvfb server.
#   drive_e2e.sh probe   FAKE_CLIENT XTEST DRIVE_PROBE
#   drive_e2e.sh program FAKE_CLIENT XTEST KRAVONA
# Waits for conditions with generous limits; stops everything it started.
set -uo pipefail
mode=$1 client=$2 xtest=$3 driver=$4
source "$(dirname "${BASH_SOURCE[0]}")/../../x11/xvfb.sh"
tmp=$(mktemp -d)
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$tmp"/*.log "$tmp"/*.json; do [ -f "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }; done
  exit 1
}

json_field() { sed -n "s/.*\"$2\": \([0-9]*\).*/\1/p" "$1"; }
report_at_least() { [ -f "$1" ] && [ "$(json_field "$1" "$2")" -ge "$3" ] 2>/dev/null; }
has_line() { grep -q -- "$2" "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
keys_seen() {
  [ -f "$1" ] || return 1
  local n=0 k
  for k in rotate left right drop other; do n=$((n + $(json_field "$1" "$k"))); done
  [ $n -ge "$2" ]
}

start_xvfb "$tmp" 2000x1200x24 || fail "no X server"

title="联众Falvek(网络版)"
start_client() {  # start_client REPORT [options]
  local report=$1; shift
  "$client" --report "$report" --seconds 600 --gravity-ms 400 --x 1300 --y 0 "$@" >"$tmp/client.log" 2>&1 &
  client_pid=$!
  pids+=($client_pid)
  wait_for 30 test -s "$report" || fail "the fake client wrote no report"
  wait_for 30 "$xtest" wait-window "$title" 1 || fail "the fake client's window did not appear"
}

check_final_report() {  # check_final_report REPORT PID
  kill "$2"
  wait_for 30 gone "$2" || fail "the fake client did not stop"
  report_at_least "$1" rows_cleared 4 || fail "no rows cleared in the client"
  [ "$(json_field "$1" other)" -eq 0 ] || fail "the client got keys it does not take (Num Lock state?)"
  local sent=0 k
  for k in rotate left right drop; do sent=$((sent + $(json_field "$1" "$k"))); done
  [ "$(json_field "$1" synthetic)" -eq "$sent" ] || fail "key counts do not add up"
  [ "$(json_field "$1" drop)" -ge 4 ] || fail "too few drops"
}

if [ "$mode" = probe ]; then
  "$driver" --abort-file "$tmp/none" --cheat-on 0 >"$tmp/off.log" 2>&1 || fail "the probe failed"
  has_line "$tmp/off.log" "captures 0 nonblack 0 updates 0 width 10 height 30 keepheight 25" \
    || fail "CheatOn 0 did something"
  "$driver" --abort-file "$tmp/none" >"$tmp/nowindow.log" 2>&1 || fail "the probe failed"
  has_line "$tmp/nowindow.log" "message Failed to find window!" || fail "no message without a client window"
  DISPLAY=":$(( $(head -n1 "$tmp/display") + 37 ))" "$driver" --abort-file "$tmp/none" >"$tmp/nodisplay.log" 2>&1 \
    || fail "the probe failed"
  has_line "$tmp/nodisplay.log" "message No X11 display answers" || fail "no message without a display"

  # Titles from WM_NAME only, as compound text.
  start_client "$tmp/plain.json" --no-net-wm-name
  "$driver" --abort-file "$tmp/abort-plain" --seconds 120 >"$tmp/plain.log" 2>&1 &
  probe=$!; pids+=($probe)
  wait_for 60 keys_seen "$tmp/plain.json" 3 || fail "no keys reached the client found by WM_NAME"
  touch "$tmp/abort-plain"
  wait_for 30 gone "$probe" || fail "the driving did not end on abort"
  wait "$probe" || fail "the probe failed"
  kill "$client_pid"; wait_for 30 gone "$client_pid" || fail "the fake client did not stop"

  start_client "$tmp/game.json"
  "$driver" --abort-file "$tmp/abort" --seconds 240 >"$tmp/probe.log" 2>&1 &
  probe=$!; pids+=($probe)
  wait_for 180 report_at_least "$tmp/game.json" rows_cleared 4 || fail "the client cleared no rows"
  touch "$tmp/abort"
  wait_for 30 gone "$probe" || fail "the driving did not end on abort"
  wait "$probe" || fail "the probe failed"
  has_line "$tmp/probe.log" "dialog closed" || fail "the progress dialog was not closed"
  ! has_line "$tmp/probe.log" "message" || fail "unexpected message"
  ! has_line "$tmp/probe.log" "time limit" || fail "the abort did not arrive"
  line=$(grep '^captures' "$tmp/probe.log")
  [[ $line =~ ^captures\ ([0-9]+)\ nonblack\ ([0-9]+)\ updates\ 1\ width\ 10\ height\ 20\ keepheight\ 20$ ]] \
    || fail "unexpected end state: $line"
  [ "${BASH_REMATCH[1]}" -gt 0 ] && [ "${BASH_REMATCH[2]}" -gt 0 ] || fail "no capture shown: $line"
  check_final_report "$tmp/game.json" "$client_pid"
  echo "probe drove the client: $(cat "$tmp/game.json")"
  exit 0
fi

# The real program, with a fresh settings file that switches the command on.
export XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME/Halverd Software"
printf '[Options]\nCheatOn=1\nKeepHeight=30\nHeight=36\n' >"$XDG_CONFIG_HOME/Halverd Software/Kravona.conf"
main="Kravona - 无标题"
dialog="正在自动操作"
# The fake client's button panel (some 3000 pixels of 303030) is in the
# program's window only while the view shows a capture.
panel=303030
panel_pixels() { "$xtest" count-colour "$main" $panel 2>/dev/null || echo -1; }
shows_panel() { [ "$(panel_pixels)" -gt $((baseline + 2000)) ]; }
no_panel() { local n; n=$(panel_pixels); [ "$n" -ge 0 ] && [ "$n" -lt $((baseline + 500)) ]; }

"$driver" >"$tmp/kravona.log" 2>&1 &
program=$!; pids+=($program)
wait_for 60 "$xtest" wait-window "$main" 1 || fail "the program's window did not appear"
# The baseline once two readings agree (the first paint has settled).
steady_baseline() {
  local a b; a=$(panel_pixels); sleep 0.3; b=$(panel_pixels)
  [ "$a" -ge 0 ] && [ "$a" = "$b" ] && baseline=$a
}
baseline=-1
wait_for 30 steady_baseline || fail "the program's window cannot be read"
start_client "$tmp/game.json"
"$xtest" keys "$main" ctrl+shift+alt+c || fail "could not send the command's keys"
wait_for 30 "$xtest" wait-window "$dialog" 1 || fail "the driving did not start (no progress dialog)"
wait_for 60 shows_panel || fail "the view never showed the capture"
wait_for 180 report_at_least "$tmp/game.json" rows_cleared 4 || fail "the client cleared no rows"
"$xtest" click "$dialog" || fail "could not click the abort button"
wait_for 30 "$xtest" wait-gone "$dialog" 1 || fail "the driving did not end on abort"
wait_for 30 no_panel || fail "the program's own board did not come back"
check_final_report "$tmp/game.json" "$client_pid"
kill -0 "$program" 2>/dev/null || fail "the program ended"
"$xtest" close "$main" || fail "could not close the program"
wait_for 30 gone "$program" || fail "the program did not exit"
conf="$XDG_CONFIG_HOME/Halverd Software/Kravona.conf"
grep -q '^Width=10$' "$conf" && grep -q '^Height=20$' "$conf" && grep -q '^KeepHeight=20$' "$conf" \
  || fail "settings after the driving not saved: $(tr '\n' ' ' <"$conf")"
echo "program drove the client: $(cat "$tmp/game.json")"
