#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# docs/scale-out.md's Slurm script and its rerun of unfinished parts, as
# the doc gives them (only the rules made small): of 16 parts, part 2 never
# ran and part 5 left a file that stops after two games. The doc's
# unfinished-parts.sh must find 2 and 5 and submit just those two indices;
# they must play as parts 2 and 5 of 16 (5 resuming its file), and merge
# must then equal one run.
# Usage: slurm_resubmit_test.sh KRAVONA_CLI DOC
set -uo pipefail
cli=$(realpath "$1") doc=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/slurm_cluster.sh"

for tool in slurmctld slurmd sbatch sinfo munged python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "SKIP: a private Slurm with SlurmUser=root needs root"; exit 77; }

work=$(mktemp -d)
trap 'slurm_stop; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
chmod 755 "$work"
rules="--games 40 --seed 7 --width 6 --height 10 --pieces 3000"
fail() { echo "$*"; tail -n 5 "$work"/arena-*.out 2>/dev/null; exit 1; }

# A code block of the doc, found by its first line.
block() {
  awk -v first="$1" '/^```/ { if (inside) exit; getline line; if (line == first) { inside = 1; print line }; next }
                     inside' "$doc"
}
block '#!/bin/bash' >"$work/arena-array.sh"
grep -q '^# arena-array.sh' "$work/arena-array.sh" || fail "no arena-array.sh in $doc"
grep -q '^RULES=' "$work/arena-array.sh" || fail "arena-array.sh has no RULES line"
sed -i "s/^RULES=.*/RULES=\"$rules\"/" "$work/arena-array.sh"
block '# unfinished-parts.sh: run in the folder of arena-array.sh' >"$work/unfinished-parts.sh"
[ -s "$work/unfinished-parts.sh" ] || fail "no unfinished-parts.sh in $doc"
chmod +x "$work/arena-array.sh"

slurm_start "$work/slurm" || exit 1
export PATH="$(dirname "$cli"):$PATH"
cd "$work" || exit 1
mkdir results

# Part 5's earlier attempt: its header and first two games.
"$cli" arena $rules --shard 5/16 --threads 1 --jsonl attempt-5.jsonl >/dev/null || fail "part 5 did not run"
head -n 3 attempt-5.jsonl >results/part-5.jsonl
# One CPU per task here, and each submission waits for its tasks.
sbatch --wait --cpus-per-task=1 --array=0,1,3,4,6-15 arena-array.sh >sbatch-1.out 2>&1 &
wait $! || fail "the first submission failed: $(cat sbatch-1.out)"

"$cli" merge results/part-*.jsonl --json >merged-1.json
[ $? = 3 ] || fail "merge without part 2 and all of part 5 did not exit with 3 (incomplete)"
grep -q '"complete":false' merged-1.json || fail "merge without parts 2 and 5 is complete"

sbatch() { command sbatch --wait --cpus-per-task=1 "$@"; }
(. ./unfinished-parts.sh) >rerun.out 2>&1 &
wait $! || fail "the rerun failed: $(cat rerun.out)"
grep -qx 'unfinished parts: 2,5' rerun.out || fail "unfinished-parts.sh found: $(head -n 1 rerun.out)"
# A fresh start would have written the games again, with other CPU times.
[ "$(head -n 3 results/part-5.jsonl)" = "$(head -n 3 attempt-5.jsonl)" ] || fail "part 5 was started again, not resumed"
(. ./unfinished-parts.sh) >rerun-2.out 2>&1
grep -qx 'unfinished parts: none' rerun-2.out || fail "after the rerun: $(head -n 1 rerun-2.out)"

"$cli" merge results/part-*.jsonl --json >merged.json || fail "merge failed"
"$cli" arena $rules --jsonl single.jsonl >/dev/null || fail "the single run failed"
python3 "$here/same_run.py" single.jsonl merged.json results/part-*.jsonl || fail "the merged run differs from one run"
echo "parts 2 and 5 of 16 found and resubmitted with the doc's scripts; merge equals one run"
