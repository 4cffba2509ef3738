// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/cpu_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

int AffinityCount()
{
    // The mask grows until it holds every CPU the kernel knows of.
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        const size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const bool ok = sched_getaffinity(0, size, set) == 0;
        const int count = ok ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (ok)
            return count;
        if (errno != EINVAL)
            break;
    }
    return static_cast<int>(std::thread::hardware_concurrency());
}

std::vector<std::string> Split(const std::string& text, char by)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by))
        parts.push_back(part);
    return parts;
}

// One cgroup hierarchy that holds the CPU controller: where it is mounted,
// which of its folders the mount shows, and this process's folder in it.
struct CpuHierarchy {
    bool v2 = false;
    std::string mountPoint, mountRoot, cgroup;
};

// mountinfo: "id parent dev root mountpoint options [tags] - fstype source superoptions".
std::vector<CpuHierarchy> CpuMounts(const std::string& mountinfo)
{
    std::vector<CpuHierarchy> mounts;
    std::ifstream in(mountinfo);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        const auto dash = std::find(f.begin(), f.end(), "-");
        if (f.size() < 5 || dash == f.end() || dash + 3 > f.end())
            continue;
        const std::string& type = dash[1];
        CpuHierarchy h;
        h.mountRoot = f[3];
        h.mountPoint = f[4];
        if (type == "cgroup2") {
            h.v2 = true;
            mounts.push_back(h);
        } else if (type == "cgroup") {
            const std::vector<std::string> options = Split(dash[3], ',');
            if (std::find(options.begin(), options.end(), "cpu") != options.end())
                mounts.push_back(h);
        }
    }
    return mounts;
}

// The quota one folder sets, in CPUs, or 0.
double FolderQuota(const std::string& folder, bool v2)
{
    double quota = 0, period = 0;
    if (v2) {
        std::ifstream in(folder + "/cpu.max");
        std::string max;
        if (!(in >> max >> period) || max == "max")
            return 0;
        quota = std::atof(max.c_str());
    } else {
        std::ifstream q(folder + "/cpu.cfs_quota_us"), p(folder + "/cpu.cfs_period_us");
        if (!(q >> quota) || !(p >> period))
            return 0;
    }
    return quota > 0 && period > 0 ? quota / period : 0;
}

}  // namespace

double CgroupCpuQuota(const std::string& procSelf, const std::string& fsRoot)
{
    std::vector<CpuHierarchy> mounts = CpuMounts(procSelf + "/mountinfo");
    // /proc/self/cgroup: "0::/path" for v2, "N:cpu,cpuacct:/path" for v1.
    std::ifstream in(procSelf + "/cgroup");
    std::string v2Path, v1Path;
    for (std::string line; std::getline(in, line);) {
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        const std::vector<std::string> names = Split(controllers, ',');
        if (line.compare(0, a, "0") == 0 && controllers.empty())
            v2Path = path;
        else if (std::find(names.begin(), names.end(), "cpu") != names.end())
            v1Path = path;
    }
    double lowest = 0;
    for (CpuHierarchy& h : mounts) {
        std::string path = h.v2 ? v2Path : v1Path;
        if (path.empty())
            continue;
        // The mount shows the subtree from its root: a container sees its own
        // cgroup as the mount's top folder.
        if (h.mountRoot != "/" && path.compare(0, h.mountRoot.size(), h.mountRoot) == 0)
            path = path.substr(h.mountRoot.size());
        else if (h.mountRoot != "/")
            path.clear();
        // Every folder from this process's up to the mount's top can limit it.
        std::string folder = fsRoot + h.mountPoint + (path == "/" ? "" : path);
        const std::string top = fsRoot + h.mountPoint;
        for (;;) {
            const double q = FolderQuota(folder, h.v2);
            if (q > 0 && (lowest == 0 || q < lowest))
                lowest = q;
            if (folder.size() <= top.size())
                break;
            folder.erase(folder.rfind('/'));
        }
    }
    return lowest;
}

int UsableCpus(int affinity, const std::string& procSelf, const std::string& fsRoot)
{
    int cpus = std::max(1, affinity);
    const double quota = CgroupCpuQuota(procSelf, fsRoot);
    if (quota > 0)
        cpus = std::min(cpus, static_cast<int>(std::ceil(quota - 1e-9)));
    return std::max(1, cpus);
}

int UsableCpus() { return UsableCpus(AffinityCount(), "/proc/self", ""); }
