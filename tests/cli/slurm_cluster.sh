# SPDX-License-Identifier: GPL-3.0-or-later
# A private Slurm (with its own munge) in a temporary folder, for tests:
# one node, or several node names served by one slurmd each on this machine,
# which is how Slurm itself emulates a larger cluster. Source it, then:
#   slurm_start DIR [NODES [CPUS_PER_NODE]]; ... sbatch ...; slurm_stop
# With NODES > 1 the nodes are kn1..knN; SLURM_NODE_PIDS[name] is each
# node's slurmd. Needs root (SlurmUser=root), slurmctld, slurmd, the Slurm
# client tools and munge.

# A random port nothing listens on (so that parallel test runs do not collide),
# below the ports Linux gives outgoing connections (32768 up): one of those,
# taken by any client on the machine, left a slurmd unable to listen.
slurm_free_port() {
  local port
  while :; do
    port=$((10000 + RANDOM % 22768))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

# Waits up to $2 tenths of a second for the command in $1 to succeed.
slurm_wait_for() {
  local tries=$2
  until eval "$1" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

declare -A SLURM_NODE_PIDS

slurm_start() {
  SLURM_DIR=$1
  local nodes=${2:-1} cpus=${3:-$(nproc)}
  local d=$SLURM_DIR
  mkdir -p "$d/munge" "$d/state" "$d/spool" "$d/log"
  chmod 755 "$d" "$d/munge"
  head -c 1024 /dev/urandom >"$d/munge/munge.key"
  chmod 400 "$d/munge/munge.key"
  munged -F --force --key-file="$d/munge/munge.key" --socket="$d/munge/munge.sock" \
    --pid-file="$d/munge/munged.pid" --seed-file="$d/munge/munge.seed" --log-file="$d/log/munged.log" 2>"$d/log/munged.out" &
  SLURM_MUNGED_PID=$!
  slurm_wait_for "[ -S '$d/munge/munge.sock' ]" 100 || { echo "munged did not start"; return 1; }

  local memory names=() n node_lines=
  memory=$(awk '/MemTotal/ {print int($2 / 1024)}' /proc/meminfo)
  if [ "$nodes" -eq 1 ]; then
    names=(localhost)
    node_lines="NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN"
  else
    for n in $(seq 1 "$nodes"); do
      names+=("kn$n")
      node_lines+="NodeName=kn$n NodeHostname=localhost NodeAddr=127.0.0.1 Port=$(slurm_free_port) CPUs=$cpus RealMemory=$((memory / nodes)) State=UNKNOWN"$'\n'
    done
  fi
  # SlurmdTimeout: a node that stops answering is marked down after a few
  # seconds, not the default five minutes.
  cat >"$d/slurm.conf" <<CONF
ClusterName=kravonatest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=$(slurm_free_port)
SlurmdPort=$(slurm_free_port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$d/munge/munge.sock
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
MailProg=/bin/true
MinJobAge=4
SlurmdTimeout=5
MessageTimeout=4
StateSaveLocation=$d/state
SlurmdSpoolDir=$d/spool/%n
SlurmctldPidFile=$d/slurmctld.pid
SlurmdPidFile=$d/slurmd-%n.pid
SlurmctldLogFile=$d/log/slurmctld.log
SlurmdLogFile=$d/log/slurmd-%n.log
$node_lines
PartitionName=test Nodes=$(IFS=,; echo "${names[*]}") Default=YES State=UP MaxTime=INFINITE
CONF
  export SLURM_CONF=$d/slurm.conf
  slurmctld -D -f "$SLURM_CONF" >"$d/log/slurmctld.out" 2>&1 &
  SLURM_CTLD_PID=$!
  for n in "${names[@]}"; do
    mkdir -p "$d/spool/$n"
    slurmd -D -N "$n" -f "$SLURM_CONF" >"$d/log/slurmd-$n.out" 2>&1 &
    SLURM_NODE_PIDS[$n]=$!
  done
  if ! slurm_wait_for '[ "$(sinfo -h -N -o %t 2>/dev/null | sort -u)" = idle ]' 300; then
    echo "Slurm did not become idle:"; sinfo -N; tail -n 20 "$d"/log/slurm*.log; return 1
  fi
  # A job sent in the first moments after idle waits a scheduling cycle.
  sleep 1
}

slurm_stop() {
  [ -n "${SLURM_CONF:-}" ] && scancel --quiet --user=root 2>/dev/null
  local pid pids="${SLURM_NODE_PIDS[*]} ${SLURM_CTLD_PID:-} ${SLURM_MUNGED_PID:-}"
  for pid in $pids; do
    kill "$pid" 2>/dev/null
  done
  for pid in $pids; do
    wait "$pid" 2>/dev/null
  done
  SLURM_NODE_PIDS=() SLURM_CTLD_PID= SLURM_MUNGED_PID=
}
