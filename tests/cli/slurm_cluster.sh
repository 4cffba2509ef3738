# A private single-node Slurm (with its own munge) in a temporary folder, for
# tests. Source it, then: slurm_start DIR; ... sbatch ...; slurm_stop.
# Needs root (SlurmUser=root), slurmctld, slurmd, the Slurm client tools and munge.

# A random port nothing listens on (so that parallel test runs do not collide).
slurm_free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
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

slurm_start() {
  SLURM_DIR=$1
  local d=$SLURM_DIR
  mkdir -p "$d/munge" "$d/state" "$d/spool" "$d/log"
  chmod 755 "$d" "$d/munge"
  head -c 1024 /dev/urandom >"$d/munge/munge.key"
  chmod 400 "$d/munge/munge.key"
  munged -F --force --key-file="$d/munge/munge.key" --socket="$d/munge/munge.sock" \
    --pid-file="$d/munge/munged.pid" --seed-file="$d/munge/munge.seed" --log-file="$d/log/munged.log" 2>"$d/log/munged.out" &
  SLURM_MUNGED_PID=$!
  slurm_wait_for "[ -S '$d/munge/munge.sock' ]" 100 || { echo "munged did not start"; return 1; }

  local memory
  memory=$(awk '/MemTotal/ {print int($2 / 1024)}' /proc/meminfo)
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
StateSaveLocation=$d/state
SlurmdSpoolDir=$d/spool
SlurmctldPidFile=$d/slurmctld.pid
SlurmdPidFile=$d/slurmd.pid
SlurmctldLogFile=$d/log/slurmctld.log
SlurmdLogFile=$d/log/slurmd.log
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$(nproc) RealMemory=$memory State=UNKNOWN
PartitionName=test Nodes=localhost Default=YES State=UP MaxTime=INFINITE
CONF
  export SLURM_CONF=$d/slurm.conf
  slurmctld -D -f "$SLURM_CONF" >"$d/log/slurmctld.out" 2>&1 &
  SLURM_CTLD_PID=$!
  slurmd -D -N localhost -f "$SLURM_CONF" >"$d/log/slurmd.out" 2>&1 &
  SLURM_D_PID=$!
  if ! slurm_wait_for '[ "$(sinfo -h -o %t 2>/dev/null)" = idle ]' 300; then
    echo "Slurm did not become idle:"; tail -n 20 "$d/log/slurmctld.log" "$d/log/slurmd.log"; return 1
  fi
  # A job sent in the first moments after idle waits a scheduling cycle.
  sleep 1
}

slurm_stop() {
  [ -n "${SLURM_CONF:-}" ] && scancel --quiet --user=root 2>/dev/null
  local pid
  for pid in ${SLURM_D_PID:-} ${SLURM_CTLD_PID:-} ${SLURM_MUNGED_PID:-}; do
    kill "$pid" 2>/dev/null
  done
  for pid in ${SLURM_D_PID:-} ${SLURM_CTLD_PID:-} ${SLURM_MUNGED_PID:-}; do
    wait "$pid" 2>/dev/null
  done
  SLURM_D_PID= SLURM_CTLD_PID= SLURM_MUNGED_PID=
}
