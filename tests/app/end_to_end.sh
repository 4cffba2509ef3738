#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the program into a fresh prefix, starts it on an X server of its
# own with fresh settings, plays a game with the automatic player, closes the
# window and checks that the settings were written.
#   end_to_end.sh XTEST BUILD_DIR WORK_DIR [SCREENSHOT.png]
set -euo pipefail
xtest=$1 build=$2 work=$3 shot=${4:-${KRAVONA_SCREENSHOT:-}}
source "$(dirname "${BASH_SOURCE[0]}")/../x11/xvfb.sh"

fail() { echo "end_to_end: $*" >&2; exit 1; }
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work/config"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install failed (see $work/install.log)"

[ "$(readlink "$prefix/bin/kravona")" = "../lib/kravona/kravona" ] || fail "bin/kravona is not the link to ../lib/kravona/kravona"
[ -x "$prefix/lib/kravona/kravona" ] || fail "no executable in lib/kravona"
[ -d "$prefix/lib/kravona/PlugIn" ] || fail "no PlugIn folder beside the executable"
[ -z "$(ls -A "$prefix/lib/kravona/PlugIn")" ] || fail "PlugIn folder is not empty"
grep -q '^Exec=kravona' "$prefix/share/applications/net.halverd.Kravona.desktop" || fail "no desktop file"
[ -s "$prefix/share/icons/hicolor/32x32/apps/kravona.png" ] || fail "no icon"

start_xvfb "$work" || fail "no X server"

export XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM
"$prefix/bin/kravona" >"$work/kravona.log" 2>&1 &
app=$!
pids=("$app" "${pids[@]}")
title="Kravona - 无标题"
wait_for 60 "$xtest" wait-window "$title" 1 || fail "the window did not appear"
win=$("$xtest" id "$title")

# A game by hand for a moment, then the automatic player.
"$xtest" keys "$title" F2 Left Left Num_Lock KP_0 End Right KP_0 F5

# The game goes on: the window's picture keeps changing.
pictures=()
end=$((SECONDS + 120))
while [ ${#pictures[@]} -lt 12 ]; do
  [ $SECONDS -lt $end ] || fail "the game does not seem to move"
  kill -0 "$app" 2>/dev/null || fail "the program ended (see $work/kravona.log)"
  sum=$(xwd -silent -id "$win" | md5sum | cut -d' ' -f1)
  [[ " ${pictures[*]:-} " == *" $sum "* ]] || pictures+=("$sum")
  sleep 0.5
done

if [ -n "$shot" ]; then
  geometry=$(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {printf "%dx%d+%d+%d", w, h, x, y}')
  import -window root -crop "$geometry" +repage "$shot" || fail "no screenshot"
fi

"$xtest" close "$title" || fail "could not ask the window to close"
wait_for 30 bash -c "! kill -0 $app" || fail "the program did not end after its window closed"
wait "$app" || fail "the program ended with an error (see $work/kravona.log)"

conf="$work/config/Halverd Software/Kravona.conf"
[ -f "$conf" ] || fail "no settings written at $conf"
grep -qx '\[Options\]' "$conf" || fail "no [Options] section in $conf"
grep -qx 'HelperOn=1' "$conf" || fail "the automatic player's switch was not saved"
grep -qx 'Width=10' "$conf" || fail "Width was not saved"
echo "end_to_end: passed"
