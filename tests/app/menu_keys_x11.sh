#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# On a real X server, without a window manager or with openbox: after a menu
# opened by its mnemonic is closed with Esc, and after Alt alone, the game
# keys still move the falling piece.
#   menu_keys_x11.sh XTEST PROGRAM WORK_DIR none|openbox
set -euo pipefail
xtest=$1 program=$2 work=$3 wm=$4
source "$(dirname "${BASH_SOURCE[0]}")/../x11/xvfb.sh"

fail() { echo "menu_keys_x11: $*" >&2; exit 1; }
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap cleanup EXIT

# The left edge of the falling piece in the window's picture, or nothing: the
# leftmost yellow pixel of the spawn zone, the four rows above the red line
# (the toolbar has yellow images too, the next piece is right of x 200, and a
# piece that had locked would lie below the line).
piece_x() {
  xwd -silent -id "$win" | convert xwd:- txt:- | awk -F'[,: ]+' '
    /#FF0000/ && red == "" { red = $2 }
    /#FFFF00/ && $1 < 200 { n++; xs[n] = $1; ys[n] = $2 }
    END {
      for (i = 1; i <= n; i++)
        if (red != "" && ys[i] >= red - 80 && ys[i] < red && (min == "" || xs[i] < min)) min = xs[i]
      print min
    }'
}
# Whether a drop-down menu is shown (menus are windows of their own).
menu_open() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DROPDOWN_MENU &&
      xwininfo -id "$w" | grep -q IsViewable && return 0
  done
  return 1
}
menu_closed() { ! menu_open; }
# Whether the program's window has the X input focus again (a window
# manager hands it back a moment after the menu closes).
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((win))" ]; }
# Presses a key and waits until the piece's edge is $2 pixels from where it
# was. A picture may show nothing for a moment (a closed menu's area not yet
# painted again), so only the wanted place ends the wait. The limits are
# generous: a picture takes seconds on a loaded machine, and the piece does
# not fall meanwhile.
moves() {
  local before now end=$((SECONDS + 30))
  until before=$(piece_x); [ -n "$before" ]; do
    [ $SECONDS -lt $end ] || { echo "menu_keys_x11: no falling piece to see before $1" >&2; return 1; }
    sleep 0.1
  done
  "$xtest" press "$1"
  local want=$((before + $2))
  end=$((SECONDS + 30))
  until now=$(piece_x); [ "$now" = "$want" ]; do
    [ $SECONDS -lt $end ] || { echo "menu_keys_x11: after $1 the piece's edge is at ${now:-nowhere}, not $want" >&2; return 1; }
    sleep 0.1
  done
}

rm -rf "$work/$wm"
mkdir -p "$work/$wm/config/Halverd Software"
# Only O pieces, and no gravity to speak of (one row every 2^31 - 1 ticks of
# 40 ms): the piece moves only when a key moves it, however slow the machine.
{
  echo '[Options]'
  echo 'GameSpeed=2147483647'
  echo 'ShapeDisable0=0'
  for i in 1 2 3 4 5 6; do echo "ShapeDisable$i=1"; done
} >"$work/$wm/config/Halverd Software/Kravona.conf"
start_xvfb "$work/$wm" 800x700x24 || fail "no X server"
if [ $wm = openbox ]; then
  openbox >"$work/$wm/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 30 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || fail "openbox did not start"
fi
env -u QT_QPA_PLATFORM LANGUAGE=zh_CN XDG_CONFIG_HOME="$work/$wm/config" "$program" >"$work/$wm/kravona.log" 2>&1 &
pids+=($!)
title="Kravona - 无标题"
wait_for 60 "$xtest" wait-window "$title" 1 || fail "($wm) the window did not appear"
win=$("$xtest" id "$title")
"$xtest" press F2
wait_for 10 bash -c "[ -n \"\$(xwd -silent -id $win | convert xwd:- txt:- | grep -m1 '#FF0000')\" ]" || fail "($wm) no picture"
wait_for 10 has_focus || fail "($wm) the window has no input focus"
moves Left -20 || fail "($wm) Left does not move the piece at all"
"$xtest" press Alt_L+g
wait_for 10 menu_open || fail "($wm) Alt+G opened no menu"
"$xtest" press Escape
wait_for 10 menu_closed || fail "($wm) Esc did not close the menu"
wait_for 10 has_focus || fail "($wm) the window did not get the input focus back"
moves Left -20 || fail "($wm) after Alt+G and Esc, Left no longer reaches the game"
"$xtest" press Alt_L
moves Right 20 || fail "($wm) after Alt alone, Right no longer reaches the game"
echo "menu_keys_x11 ($wm): passed"
