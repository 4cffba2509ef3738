#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_includes.sh ROOT: every #include "folder/..." in the sources of a
# layer names that layer or one below it. Prints each include that points
# upward and fails when there is one.
set -uo pipefail
root=$1
declare -A below=(
  [platform]="platform"
  [engine]="platform engine"
  [ai]="platform engine ai kravona"
  [autoplay]="platform engine ai kravona autoplay"
  [external]="platform engine ai kravona external"
  [document]="platform engine ai kravona autoplay external document"
  [lab]="platform engine ai kravona autoplay external document lab"
  [app]="platform engine ai kravona autoplay external document lab app"
  [tools]="platform engine ai kravona autoplay external document lab tools"
)
layers="platform engine ai autoplay external document lab app tools"
status=0
for layer in "${!below[@]}"; do
  [ -d "$root/$layer" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    case " $layers " in *" $target "*) ;; *) continue ;; esac  # not one of the layers
    case " ${below[$layer]} " in *" $target "*) continue ;; esac
    echo "${file#"$root"/}:$line: includes $target/ from $layer/"
    status=1
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$root/$layer" \
             --include='*.h' --include='*.cpp' --include='*.c' 2>/dev/null)
done
exit $status
