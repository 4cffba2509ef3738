#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The scale-out recipe of docs/scale-out.md run for real: a private
# single-node Slurm runs a 4-task job array of arena shards, kravona-cli merge
# joins them, and the result must equal one run of the same seeds on this
# machine in everything but the keys of time and place.
# Usage: slurm_array_test.sh KRAVONA_CLI
set -uo pipefail
cli=$1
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
rules=(--games 24 --seed 100 --width 6 --height 10 --pieces 5000)

slurm_start "$work/slurm" || exit 1

cat >"$work/shard.sh" <<JOB
#!/bin/bash
#SBATCH --job-name=kravona-arena
#SBATCH --cpus-per-task=1
exec "$cli" arena ${rules[*]} --threads 1 --shard "\$SLURM_ARRAY_TASK_ID/\$SLURM_ARRAY_TASK_COUNT" --jsonl "$work/part-\$SLURM_ARRAY_TASK_ID.jsonl"
JOB
chmod +x "$work/shard.sh"
sbatch --wait --array=0-3 --output="$work/task-%a.out" "$work/shard.sh" >"$work/sbatch.out" 2>&1 &
wait $! || { echo "sbatch failed:"; cat "$work/sbatch.out" "$work"/task-*.out; exit 1; }

for i in 0 1 2 3; do
  [ -s "$work/part-$i.jsonl" ] || { echo "task $i left no file"; cat "$work"/task-*.out; exit 1; }
done
"$cli" merge "$work"/part-{0,1,2,3}.jsonl --json >"$work/merged.json" || exit 1
"$cli" arena "${rules[@]}" --jsonl "$work/single.jsonl" >/dev/null || exit 1
python3 "$here/same_run.py" "$work/single.jsonl" "$work/merged.json" "$work"/part-{0,1,2,3}.jsonl || exit 1
echo "4 Slurm array tasks merged equal one run"
