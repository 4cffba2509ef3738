#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A run that survives the loss of a machine: a private Slurm of three nodes
# (one slurmd per node name on this machine) runs a 6-task array of arena
# shards writing to one shared folder. Once node kn2's two tasks are in the
# middle of their shards, the node dies: its slurmd, the tasks' slurmstepd
# and the tasks themselves are killed by their PIDs. Slurm marks the node
# down and requeues the two tasks on the other nodes; there they find their
# first attempt's files and --resume them. merge must then give the game
# lines and the summary of one uninterrupted run on this machine.
# Usage: slurm_node_failure_test.sh KRAVONA_CLI
set -uo pipefail
cli=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/slurm_cluster.sh"

for tool in slurmctld slurmd sbatch sinfo squeue scontrol munged python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "SKIP: a private Slurm with SlurmUser=root needs root"; exit 77; }

work=$(mktemp -d)
trap 'slurm_stop; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
chmod 755 "$work"
shared=$work/shared
mkdir -p "$shared"
rules=(--games 24 --seed 100 --pieces 3000)
victim=kn2
started=$SECONDS

fail() {
  echo "$*"
  sinfo -N; squeue -r
  tail -n 5 "$shared"/task-*.out
  tail -n 30 "$SLURM_DIR/log/slurmctld.log"
  exit 1
}

slurm_start "$work/slurm" 3 2 || exit 1

# The task script: the doc's shape (N written once, --resume when an earlier
# attempt's file is there). On the victim node's first attempt the arena runs
# at the lowest priority and is frozen once its first game is in the file, so
# the node dies in the middle of the shard however loaded this machine is.
cat >"$work/shard.sh" <<JOB
#!/bin/bash
#SBATCH --job-name=kravona-arena
#SBATCH --cpus-per-task=1
#SBATCH --requeue
N=6
I=\$SLURM_ARRAY_TASK_ID
OUT="$shared/part-\$I.jsonl"
echo "task \$I attempt \${SLURM_RESTART_COUNT:-0} on \$SLURMD_NODENAME"
if [ -s "\$OUT" ]; then
  exec "$cli" arena ${rules[*]} --threads 1 --shard "\$I/\$N" --resume "\$OUT"
fi
if [ "\$SLURMD_NODENAME" != $victim ]; then
  exec "$cli" arena ${rules[*]} --threads 1 --shard "\$I/\$N" --jsonl "\$OUT"
fi
nice -n 19 "$cli" arena ${rules[*]} --threads 1 --shard "\$I/\$N" --jsonl "\$OUT" &
arena=\$!
until grep -q '"type":"game"' "\$OUT" 2>/dev/null; do sleep 0.01; done
kill -STOP \$arena
grep -q '"type":"summary"' "\$OUT" && { echo "the shard finished before it was frozen"; exit 1; }
echo "\$\$ \$PPID \$arena" >"$shared/frozen-\$I"
wait \$arena
JOB
chmod +x "$work/shard.sh"
sbatch --wait --array=0-5 --output="$shared/task-%a.out" "$work/shard.sh" >"$work/sbatch.out" 2>&1 &
sbatch_pid=$!

# Tasks on the victim node: the array's task ids that run there.
victim_tasks() { squeue -h -r -t R -w "$victim" -o %K 2>/dev/null | sort -n | tr '\n' ' '; }
slurm_wait_for '[ "$(victim_tasks | wc -w)" = 2 ]' 600 || fail "two tasks never ran on $victim"
tasks=$(victim_tasks)
for t in $tasks; do
  slurm_wait_for "[ -s '$shared/frozen-$t' ]" 1200 || fail "task $t on $victim was not frozen mid-shard"
done
pids=(${SLURM_NODE_PIDS[$victim]})
for t in $tasks; do
  read -r script stepd arena <"$shared/frozen-$t"
  [ "$(ps -o comm= -p "$stepd")" = slurmstepd ] || fail "task $t: $stepd is not its slurmstepd"
  pids+=("$script" "$stepd" "$arena")
done
echo "killing $victim (tasks $tasks): slurmd, slurmstepd, task PIDs ${pids[*]}"
kill -KILL "${pids[@]}"
wait "${SLURM_NODE_PIDS[$victim]}" 2>/dev/null
unset "SLURM_NODE_PIDS[$victim]"
killed=$SECONDS

# Slurm finds the node gone, marks it down and requeues its tasks; it holds a
# requeued job back (BeginTime) for the credential lifetime, two minutes,
# which the test cuts short once the task is pending again.
slurm_wait_for '[[ "$(sinfo -h -n $victim -o %t)" == down* ]]' 1200 || fail "$victim was never marked down"
down=$SECONDS
for t in $tasks; do
  slurm_wait_for "squeue -h -r -t PD -o %K | grep -qx '$t'" 600 || fail "task $t was not requeued"
  scontrol update jobid="$(squeue -h -r -o '%i %K' | awk -v t="$t" '$2 == t {print $1}')" StartTime=now ||
    fail "task $t could not be released"
done
wait $sbatch_pid || fail "sbatch failed: $(cat "$work/sbatch.out")"
for t in $tasks; do
  grep -q "task $t attempt 1 on" "$shared/task-$t.out" || fail "task $t did not run a second attempt"
  grep -q "attempt 1 on $victim" "$shared/task-$t.out" && fail "task $t ran again on the dead node"
done

"$cli" merge "$shared"/part-{0..5}.jsonl --json >"$work/merged.json" || fail "merge failed"
"$cli" arena "${rules[@]}" --jsonl "$work/single.jsonl" >/dev/null || fail "the single run failed"
python3 "$here/same_run.py" "$work/single.jsonl" "$work/merged.json" "$shared"/part-{0..5}.jsonl ||
  fail "the merged run differs from one run"
echo "node $victim killed after $((killed - started)) s, down after $((down - killed)) s more;" \
  "requeued tasks $tasks resumed; merge equals one run; $((SECONDS - started)) s in all"
