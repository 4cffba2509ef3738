// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// How many CPUs this process can keep busy: the CPUs it may run on
// (sched_getaffinity, which taskset, Slurm's task affinity and container
// cpusets narrow), lowered to its cgroup's CPU quota where one is set
// (cgroup v2 cpu.max, cgroup v1 cpu.cfs_quota_us: Kubernetes CPU limits,
// Slurm's cgroup plugins). A quota of 1.5 CPUs counts as 2, since batch
// work under a quota loses nothing to throttling but idles a CPU short of
// it. At least 1.
int UsableCpus();

// The same from other files, for tests: `procSelf` holds `mountinfo` and
// `cgroup` as /proc/self does, mount points in mountinfo are read below
// `fsRoot`, and `affinity` stands for the affinity mask's count.
int UsableCpus(int affinity, const std::string& procSelf, const std::string& fsRoot);

// The CPU quota alone, in CPUs (quota / period), or 0 when there is none.
double CgroupCpuQuota(const std::string& procSelf, const std::string& fsRoot);
