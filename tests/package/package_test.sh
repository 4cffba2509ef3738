#!/usr/bin/env bash
# Builds the Debian package of the build folder, unpacks it into a fresh
# folder and runs what it holds from there: kravona-cli with and without the
# sample plug-ins, and the desktop program on Qt's offscreen platform with
# the samples in its PlugIn folder.
#   package_test.sh BUILD_DIR WORK_DIR GOLDEN.json VERSION
set -euo pipefail
build=$1 work=$2 golden=$3 version=$4

fail() { echo "package_test: $*" >&2; exit 1; }
app=
cleanup() { [ -z "$app" ] || { kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; }; }
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed (see $work/cpack.log)"
debs=("$work"/cpack/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $work/cpack"
deb=${debs[0]}

# Dependencies as dpkg-shlibdeps found them in the linked libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libx11-6; do
  tr ',|' '\n\n' <<<"$depends" | awk '{print $1}' | grep -qx "$lib" || fail "Depends lacks $lib: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for p in fonts-wqy-zenhei qt6-translations-l10n; do
  [[ "$recommends" == *"$p"* ]] || fail "Recommends lacks $p: $recommends"
done
[ "$(dpkg-deb -f "$deb" Package)" = kravona ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"

root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr
[ "$(readlink "$usr/bin/kravona")" = ../lib/kravona/kravona ] || fail "bin/kravona is not the link to ../lib/kravona/kravona"
[ -x "$usr/lib/kravona/kravona" ] && [ -x "$usr/bin/kravona-cli" ] || fail "programs missing"
[ -d "$usr/lib/kravona/PlugIn" ] && [ -z "$(ls -A "$usr/lib/kravona/PlugIn")" ] || fail "no empty PlugIn folder beside the program"
samples=$usr/share/kravona/plugins
for s in fill clear low; do [ -f "$samples/Probelet-$s.dll" ] || fail "sample Probelet-$s.dll missing"; done
for size in 16 32 48 64 128 256; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/kravona.png
  file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $png is not $size x $size"
done
grep -q '<svg' "$usr/share/icons/hicolor/scalable/apps/kravona.svg" || fail "no scalable icon"
[ -f "$usr/share/applications/net.halverd.Kravona.desktop" ] || fail "no desktop file"
[ -f "$usr/share/metainfo/net.halverd.Kravona.metainfo.xml" ] || fail "no metainfo"
for page in man/man6/kravona.6.gz man/zh_CN/man6/kravona.6.gz man/man1/kravona-cli.1.gz; do
  zcat "$usr/share/$page" | grep -q '^\.TH ' || fail "no manual page $page"
done

# kravona-cli from the package: the seeded game of the recordings, and the
# package's sample plug-ins loaded from where the package put them.
env -u KRAVONA_PLUGIN_DIR "$usr/bin/kravona-cli" play --seed 7 --pieces 500 >"$work/play.json" || fail "kravona-cli play failed"
python3 -c '
import json, sys
run, want = (json.load(open(f)) for f in sys.argv[1:])
sys.exit(any(run.get(k) != v for k, v in want.items()))' \
  "$work/play.json" "$golden" || fail "kravona-cli play differs from $golden"
board=$work/board.txt
for _ in $(seq 20); do echo ..........; done >"$board"
for kind in 0 1 2; do
  "$usr/bin/kravona-cli" evaluate --evaluator $kind --plugins "$samples" <"$board" | grep -q '"score"' ||
    fail "kravona-cli evaluate with the sample in slot $kind failed"
done

# The desktop program from the package, answering without a display, then
# started offscreen with the samples in its PlugIn folder: it is up once it
# has loaded them from there.
env -u DISPLAY "$usr/bin/kravona" --version | grep -q "^kravona $version " || fail "kravona --version"
# The three Probelet samples: Linear.dll, installed beside them, would take a slot.
cp "$samples"/Probelet-*.dll "$usr/lib/kravona/PlugIn/"
# It maps private copies of them, made in $TMPDIR.
mkdir -p "$work/config" "$work/data" "$work/tmp"
env -u KRAVONA_PLUGIN_DIR QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  TMPDIR="$work/tmp" "$usr/bin/kravona" >"$work/kravona.log" 2>&1 &
app=$!
copies="$work/tmp/kravona-plugin-[^/]*/[0-9]*"
end=$((SECONDS + 60))
until grep -q "$copies/Probelet-low.dll" "/proc/$app/maps" 2>/dev/null; do
  kill -0 "$app" 2>/dev/null || fail "the program ended (see $work/kravona.log)"
  [ $SECONDS -lt $end ] || fail "the program did not load the plug-ins of its PlugIn folder"
  sleep 0.2
done
for s in fill clear; do
  grep -q "$copies/Probelet-$s.dll" "/proc/$app/maps" || fail "Probelet-$s.dll not loaded"
done
# A SIGTERM closes it as the user would: the settings are written.
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=
[ $status -eq 0 ] || fail "the program ended with status $status after SIGTERM (see $work/kravona.log)"
grep -qx '\[Options\]' "$work/config/Halverd Software/Kravona.conf" || fail "no settings written after SIGTERM"
echo "package_test: passed"
