#!/usr/bin/env bash
# The plug-in template as an author uses it: install Kravona into a temporary
# prefix, build the installed template with find_package(Kravona) and its
# source once more with pkg-config, and load both with the installed tool.
# Usage: plugin_template_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
template=$prefix/share/kravona/plugin-template
[ -f "$template/README.md" ] || { echo "template not installed"; exit 1; }
cli=$prefix/bin/kravona-cli

cp -r "$template" "$tmp/mine"
cmake -S "$tmp/mine" -B "$tmp/mine/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$tmp/configure.log" 2>&1 ||
  { cat "$tmp/configure.log"; exit 1; }
cmake --build "$tmp/mine/build" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; exit 1; }

# The helper's library: NAME.dll, no lib prefix, nothing exported but the two functions.
dll=$tmp/mine/build/MyEvaluator.dll
[ -f "$dll" ] || { echo "no MyEvaluator.dll:"; ls "$tmp/mine/build"; exit 1; }
exports=$(nm -D --defined-only "$dll" | awk '$2 == "T" {print $3}' | sort | tr '\n' ' ')
[ "$exports" = "Evaluate GetName " ] || { echo "exports: $exports"; exit 1; }

out=$("$cli" plugins "$tmp/mine/build")
grep -qx 'slot 2 (F11)  MyEvaluator.dll  My evaluator' <<<"$out" || { echo "$out"; exit 1; }

# pkg-config, from the relocated tree
mkdir "$tmp/pc"
cflags=$(PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name kravona.pc)") pkg-config --cflags kravona)
cc -O2 -shared -fPIC $cflags "$template/my_evaluator.c" -o "$tmp/pc/ByHand.dll"
out=$("$cli" plugins "$tmp/pc")
grep -qx 'slot 2 (F11)  ByHand.dll  My evaluator' <<<"$out" || { echo "$out"; exit 1; }

