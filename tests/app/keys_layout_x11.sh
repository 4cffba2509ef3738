#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# On a real X server with a French (AZERTY) layout: the key dialog takes the
# keys by what the layout puts on them and stores their virtual keys. ù is
# bound at all, the A key of AZERTY is VK 'A' (Q on a US keyboard), and the
# unshifted "1/&" key is VK '1', which the dialog says the add-a-row shortcut
# takes before the game; the dead key ^ is a key like any other.
#   keys_layout_x11.sh XTEST PROGRAM WORK_DIR
set -euo pipefail
xtest=$1 program=$2 work=$3
source "$(dirname "${BASH_SOURCE[0]}")/../x11/xvfb.sh"

fail() { echo "keys_layout_x11: $*" >&2; exit 1; }
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work/config"
conf="$work/config/Halverd Software/Kravona.conf"
start_xvfb "$work" 800x700x24 || fail "no X server"
env -u QT_QPA_PLATFORM LANGUAGE= LC_ALL= LANG=en_US.UTF-8 XDG_CONFIG_HOME="$work/config" "$program" >"$work/kravona.log" 2>&1 &
pids+=($!)
title="Kravona - Untitled"
wait_for 60 "$xtest" wait-window "$title" 1 || fail "the window did not appear"
# The layout changes under the running program, as a user would switch it.
setxkbmap -layout fr -print | xkbcomp -w 0 - "$DISPLAY" 2>"$work/xkbcomp.log" || fail "xkbcomp failed"
wait_for 10 bash -c "xkbcomp -xkb '$DISPLAY' - 2>/dev/null | grep -qw ugrave" || fail "the French layout is not loaded"
"$xtest" keys "$title" alt+o k
wait_for 30 "$xtest" wait-window Keys 1 || fail "the key dialog did not open"
# The focus starts on OK; the template's tab order then goes Cancel, Left,
# Turn CW, Down, Right.
"$xtest" press Tab Tab ugrave Tab a Tab ampersand Tab dead_circumflex Return
wait_for 30 "$xtest" wait-window Kravona 1 || fail "OK did not warn about the key of the add-a-row shortcut"
"$xtest" press alt+y
wait_for 30 "$xtest" wait-gone Keys 1 || fail "Yes did not keep the keys"
"$xtest" close "$title"
wait_for 30 test -s "$conf" || fail "no settings were written"
for want in KeyLeft=222 KeyRotateC=65 KeyDown=49 KeyRight=219; do
  grep -qx "$want" "$conf" || fail "$want is not in the settings: $(grep '^Key' "$conf" | tr '\n' ' ')"
done
echo "keys_layout_x11: passed"
