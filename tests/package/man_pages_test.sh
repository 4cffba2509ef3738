#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Formats every manual page as man -l does and fails on any warning groff
# gives with all of its warnings on: a macro misused, a line it cannot break
# or fill (Chinese text included), a character no output device has.
#   man_pages_test.sh PAGE...
set -euo pipefail
[ $# -gt 0 ] || { echo "man_pages_test: no pages given" >&2; exit 1; }
status=0
for page in "$@"; do
  out=$(LC_ALL=C.UTF-8 groff -ww -z -man -K utf8 -T utf8 "$page" 2>&1) || status=1
  [ -z "$out" ] || { echo "$page:"; echo "$out"; status=1; }
  # The sections a reader looks for, under their own names.
  for heading in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" "SEE ALSO"; do
    case $page in */zh_CN/*) heading=$(sed 's/^NAME$/名称/; s/^SYNOPSIS$/概要/; s/^DESCRIPTION$/描述/;
      s/^FILES$/文件/; s/^EXIT STATUS$/退出状态/; s/^SEE ALSO$/另见/' <<<"$heading") ;; esac
    grep -qE "^\.SH \"?$heading\"?$" "$page" || { echo "$page: no section $heading"; status=1; }
  done
done
exit $status
