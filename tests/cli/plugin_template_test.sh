#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The plug-in SDK as an author uses it: install Kravona into a temporary
# prefix, build the installed template with find_package(Kravona) and with
# pkg-config, load both with the installed tool, and install the template's
# library where its install rule says. Then a table of the mistakes authors
# make in the two exports, each built both ways: every one either fails to
# compile or loads and plays exactly like the correct plug-in.
# Usage: plugin_template_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "plugin_template_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
template=$prefix/share/kravona/plugin-template
[ -f "$template/README.md" ] || fail "template not installed"
cli=$prefix/bin/kravona-cli
pc_path=$(dirname "$(find "$prefix" -name kravona.pc)")
cflags=$(PKG_CONFIG_PATH=$pc_path pkg-config --cflags kravona)
# HOME and XDG_DATA_HOME of a user of our own, for the template's install rule.
export HOME=$tmp/home XDG_DATA_HOME=
mkdir -p "$HOME"

cp -r "$template" "$tmp/mine"
cmake -S "$tmp/mine" -B "$tmp/mine/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$tmp/configure.log" 2>&1 ||
  { cat "$tmp/configure.log"; fail "the template does not configure"; }
cmake --build "$tmp/mine/build" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "the template does not build"; }

# NAME.dll, no lib prefix, nothing exported but the two functions.
dll=$tmp/mine/build/MyEvaluator.dll
[ -f "$dll" ] || { ls "$tmp/mine/build"; fail "no MyEvaluator.dll"; }
exports=$(nm -D --defined-only "$dll" | awk '$2 == "T" {print $3}' | sort | tr '\n' ' ')
[ "$exports" = "Evaluate GetName " ] || fail "exports: $exports"
out=$("$cli" plugins "$tmp/mine/build")
grep -qx 'slot 2 (F11)  MyEvaluator.dll  My evaluator' <<<"$out" || fail "template plug-in not loaded: $out"

# Installed into the per-user folder by default, into the prefix when given.
cmake --install "$tmp/mine/build" >/dev/null
[ -f "$HOME/.local/share/kravona/PlugIn/MyEvaluator.dll" ] || fail "not installed into ~/.local/share/kravona/PlugIn"
cmake --install "$tmp/mine/build" --prefix "$tmp/elsewhere" >/dev/null
[ -f "$tmp/elsewhere/MyEvaluator.dll" ] || fail "cmake --install --prefix ignored"
[ ! -e "$prefix/lib/kravona/PlugIn/MyEvaluator.dll" ] || fail "installed into the program's own PlugIn folder"

# pkg-config, from the relocated tree
mkdir "$tmp/pc"
cc -O2 -shared -fPIC -fvisibility=hidden $cflags "$template/my_evaluator.c" -o "$tmp/pc/ByHand.dll"
out=$("$cli" plugins "$tmp/pc")
grep -qx 'slot 2 (F11)  ByHand.dll  My evaluator' <<<"$out" || fail "pkg-config plug-in not loaded: $out"

# The mistakes. Each row: name, language, what stands before the two
# definitions, Evaluate's return type, its name, the type of its cells, and
# what must come of it: "plays" (loads, and plays as the correct one does)
# or "fails" (does not compile).
mistakes='
correct          c    KRAVONA_EXPORT  int32_t  Evaluate  const-uint8_t*  plays
correct-cpp      cpp  KRAVONA_EXPORT  int32_t  Evaluate  const-uint8_t*  plays
no-export-mark   c    -               int32_t  Evaluate  const-uint8_t*  plays
no-mark-cpp      cpp  extern-"C"      int32_t  Evaluate  const-uint8_t*  plays
cpp-linkage      cpp  -               int32_t  Evaluate  const-uint8_t*  plays
returns-double   c    KRAVONA_EXPORT  double   Evaluate  const-uint8_t*  fails
double-cpp       cpp  -               double   Evaluate  const-uint8_t*  fails
cells-int-c      c    KRAVONA_EXPORT  int32_t  Evaluate  const-int32_t*  fails
cells-int-cpp    cpp  -               int32_t  Evaluate  const-int32_t*  fails
cells-int-mark   cpp  KRAVONA_EXPORT  int32_t  Evaluate  const-int32_t*  fails
misspelt         c    KRAVONA_EXPORT  int32_t  Evalute   const-uint8_t*  fails
misspelt-cpp     cpp  KRAVONA_EXPORT  int32_t  Evalute   const-uint8_t*  fails
'
src=$tmp/mistakes
mkdir -p "$src"
{
  echo 'cmake_minimum_required(VERSION 3.16)'
  echo 'project(Mistakes LANGUAGES C CXX)'
  echo 'find_package(Kravona REQUIRED)'
} >"$src/CMakeLists.txt"
while read -r name lang mark ret fn cells expect; do
  [ -n "$name" ] || continue
  [ "$mark" = - ] && mark=
  cat >"$src/$name.$lang" <<SRC
#include <kravona/plugin.h>
${mark//-/ } const char* GetName(void) { return "Mistake"; }
${mark//-/ } $ret $fn(${cells//-/ } cells, int32_t width, int32_t height, int32_t firstCleared, int32_t secondCleared,
    int32_t lowestHeight)
{
    int32_t score = 7 * (firstCleared + secondCleared) + lowestHeight;
    for (int32_t x = 0; x < width; ++x) {
        int32_t top = 0;
        while (top < height && !cells[20 * top + x])
            ++top;
        score -= 3 * (height - top);
        for (int32_t r = top; r < height; ++r)
            score -= 10 * !cells[20 * r + x];
    }
    return score;
}
SRC
  echo "kravona_add_plugin($name $name.$lang)" >>"$src/CMakeLists.txt"
done <<<"$mistakes"
cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$tmp/mistakes.log" 2>&1 ||
  { cat "$tmp/mistakes.log"; fail "the mistakes project does not configure"; }

play=(play --seed 7 --pieces 300 --width 8 --height 12 --evaluator 2)
# The game without its timings.
game() {
  "$cli" "${play[@]}" "$@" | python3 -c '
import json, sys
game = json.load(sys.stdin)
for timing in ("seconds", "placementsPerSecond"):
    game.pop(timing, None)
print(json.dumps(game, sort_keys=True))'
}
want=
while read -r name lang mark ret fn cells expect; do
  [ -n "$name" ] || continue
  compiler=cc
  [ "$lang" = cpp ] && compiler=c++
  for how in cmake pkg-config; do
    dir=$tmp/play-$name-$how
    mkdir -p "$dir"
    log=$tmp/$name-$how.log
    if [ $how = cmake ]; then
      built=0; cmake --build "$src/build" --target "$name" >"$log" 2>&1 && built=1
      [ $built = 0 ] || cp "$src/build/$name.dll" "$dir/"
    else
      built=0; $compiler -O2 -shared -fPIC -fvisibility=hidden $cflags "$src/$name.$lang" -o "$dir/$name.dll" \
        >"$log" 2>&1 && built=1
    fi
    if [ "$expect" = fails ]; then
      [ $built = 0 ] || fail "$name ($how) compiled, but would load and misbehave"
      # Refused for the mistake, not for anything else in the source.
      grep -q "error:.*Evalu" "$log" || { cat "$log"; fail "$name ($how): not refused for its Evaluate"; }
      continue
    fi
    [ $built = 1 ] || { cat "$log"; fail "$name ($how) does not compile"; }
    out=$("$cli" plugins "$dir")
    grep -qx "slot 2 (F11)  $name.dll  Mistake" <<<"$out" || fail "$name ($how) does not load: $out"
    got=$(game --plugins "$dir" --require-plugin)
    [ -n "$want" ] || want=$got
    [ "$got" = "$want" ] || fail "$name ($how) plays differently from the correct plug-in"
  done
done <<<"$mistakes"
# The plug-in's own game, not the built-in evaluator's.
[ "$(game)" != "$want" ] || fail "the correct plug-in plays like the built-in evaluator"
echo "plugin_template_test: passed"
