#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two Debian packages of the build folder, checks what each holds
# and depends on, runs lintian on them, and installs, runs and removes both
# with dpkg in a private root: its own database (a copy of the system's
# package list, so that dependencies resolve against what is installed) and
# its own installation folder, so the system is never touched.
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
cli_deb=$(ls "$work"/cpack/kravona-cli_*.deb) || fail "no kravona-cli package"
app_deb=$(ls "$work"/cpack/kravona_*.deb) || fail "no kravona package"
[ "$(ls "$work"/cpack/*.deb | wc -l)" -eq 2 ] || fail "expected two packages: $(ls "$work"/cpack/*.deb)"

field() { dpkg-deb -f "$1" "$2"; }
depends_names() { field "$1" Depends | tr ',|' '\n\n' | awk '{print $1}'; }
for deb in "$cli_deb" "$app_deb"; do
  [ "$(field "$deb" Version)" = "$version" ] || fail "$deb: version $(field "$deb" Version), not $version"
done
# The headless package: the C++ runtime and libcrypto, nothing of Qt or X.
depends_names "$cli_deb" >"$work/cli.depends"
for lib in libc6 libstdc++6 libssl3; do grep -qx "$lib" "$work/cli.depends" || fail "kravona-cli lacks $lib: $(field "$cli_deb" Depends)"; done
! grep -Ei 'qt|libx11|libgl|xkb|libxcb' "$work/cli.depends" || fail "kravona-cli depends on a desktop library: $(field "$cli_deb" Depends)"
[ "$(field "$cli_deb" Section)" != games ] || fail "kravona-cli: Section games, but its program is in /usr/bin"
# The desktop package: Qt, X, and the headless package of the same version.
depends_names "$app_deb" >"$work/app.depends"
for lib in libqt6widgets6 libqt6gui6 libx11-6 kravona-cli; do grep -qx "$lib" "$work/app.depends" || fail "kravona lacks $lib: $(field "$app_deb" Depends)"; done
[[ "$(field "$app_deb" Depends)" == *"kravona-cli (= $version)"* ]] || fail "kravona does not need kravona-cli $version"
[ "$(field "$app_deb" Section)" = games ] || fail "kravona is not in Section games"
for p in fonts-wqy-zenhei qt6-translations-l10n; do
  [[ "$(field "$app_deb" Recommends)" == *"$p"* ]] || fail "Recommends lacks $p: $(field "$app_deb" Recommends)"
done
# Each file in exactly one package.
dpkg-deb -c "$cli_deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/cli.files"
dpkg-deb -c "$app_deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/app.files"
[ -z "$(comm -12 "$work/cli.files" "$work/app.files")" ] || fail "files in both packages: $(comm -12 "$work/cli.files" "$work/app.files")"
! grep -E '\.dll$' "$work/cli.files" | grep -v '^\./usr/lib/' || fail "machine code outside /usr/lib"
! grep -Ei 'qt|kravona\.6|\.desktop$|/icons/' "$work/cli.files" || fail "desktop files in kravona-cli"

if command -v lintian >/dev/null; then
  lintian --fail-on error,warning --tag-display-limit 0 "$cli_deb" "$app_deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian finds errors or warnings"; }
else
  echo "package_test: lintian is not installed, left out"
fi

# A private dpkg: the system's list of installed packages, nothing else.
admin=$work/dpkg root=$work/root
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$root"
cp /var/lib/dpkg/status "$admin/status"
cp /var/lib/dpkg/info/*.list "$admin/info/"  # so that dpkg sees the files a package would overwrite
: >"$admin/available"
pdpkg() { dpkg --admindir="$admin" --instdir="$root" --force-not-root "$@"; }
pdpkg -i "$app_deb" >"$work/install-alone.log" 2>&1 && fail "kravona installed without kravona-cli"
pdpkg -r kravona >/dev/null 2>&1 || true
pdpkg -i "$cli_deb" "$app_deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i failed"; }
! grep -i 'warning' "$work/install.log" || fail "dpkg -i warned"
pdpkg --audit kravona kravona-cli >"$work/audit.log" 2>&1 && [ ! -s "$work/audit.log" ] ||
  { cat "$work/audit.log"; fail "dpkg --audit"; }

usr=$root/usr
[ "$(readlink "$usr/games/kravona")" = ../lib/kravona/kravona ] || fail "games/kravona is not the link to ../lib/kravona/kravona"
[ -x "$usr/lib/kravona/kravona" ] && [ -x "$usr/bin/kravona-cli" ] || fail "programs missing"
[ -d "$usr/lib/kravona/PlugIn" ] && [ -z "$(ls -A "$usr/lib/kravona/PlugIn")" ] || fail "no empty PlugIn folder beside the program"
samples=$usr/lib/kravona/samples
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
for p in kravona kravona-cli; do
  head -1 "$usr/share/doc/$p/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$p: no DEP-5 copyright file"
  zcat "$usr/share/doc/$p/changelog.gz" | head -1 | grep -q "^kravona ($version)" || fail "$p: no changelog of $version"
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
mkdir "$work/probelets"
cp "$samples"/Probelet-*.dll "$work/probelets/"
for kind in 0 1 2; do
  "$usr/bin/kravona-cli" evaluate --evaluator $kind --plugins "$work/probelets" --require-plugin <"$board" |
    grep -q '"score"' || fail "kravona-cli evaluate with the sample in slot $kind failed"
done

# The desktop program from the package, answering without a display, then
# started offscreen with the samples in its PlugIn folder: it is up once it
# has loaded them from there.
env -u DISPLAY "$usr/games/kravona" --version | grep -q "^kravona $version " || fail "kravona --version"
cp "$work/probelets"/*.dll "$usr/lib/kravona/PlugIn/"
# It maps private copies of them, made in $TMPDIR.
mkdir -p "$work/config" "$work/data" "$work/tmp"
env -u KRAVONA_PLUGIN_DIR QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  TMPDIR="$work/tmp" "$usr/games/kravona" >"$work/kravona.log" 2>&1 &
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
rm "$usr/lib/kravona/PlugIn"/*.dll

# Removal: the headless package stays while the game needs it; then both go
# and leave nothing behind.
pdpkg -r kravona-cli >"$work/remove-cli.log" 2>&1 && fail "kravona-cli removed while kravona needs it"
pdpkg -r kravona kravona-cli >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg -r failed"; }
! grep -i 'warning' "$work/remove.log" || fail "dpkg -r warned"
left=$(find "$root" -mindepth 1 \( -type f -o -type l \) -print)
[ -z "$left" ] || fail "left behind after removal: $left"
[ ! -e "$usr/lib/kravona" ] || fail "left behind after removal: $usr/lib/kravona"
echo "package_test: passed"
