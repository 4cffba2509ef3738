// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/cpu_count.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A /proc/self (mountinfo, cgroup) and the cgroup folders it points at,
// written below a temporary folder.
struct CgroupFixture {
    fs::path root;
    // Keys are absolute paths as the code under test would see them, such as /proc/cgroup; each is
    // written below root, and missing parent folders are made on the way.
    explicit CgroupFixture(const std::map<std::string, std::string>& files)
    {
        // The process id keeps test processes running at the same time apart, and the counter
        // keeps fixtures within one process apart.
        root = fs::temp_directory_path() / ("cpu_count_test_" + std::to_string(getpid()) + "_" +
                                            std::to_string(counter++));
        // A folder left by an earlier process with the same id would add stray limit files to this
        // case.
        fs::remove_all(root);
        for (const auto& [name, text] : files) {
            // The leading slash has to go: joining root with an absolute path would discard root
            // and name the machine's real file.
            const fs::path file = root / name.substr(1);
            fs::create_directories(file.parent_path());
            // The unnamed stream closes at the end of this statement, so the text is in the file
            // before Usable reads it.
            std::ofstream(file) << text;
        }
    }
    ~CgroupFixture() { fs::remove_all(root); }
    // The affinity count is passed in as a number, so the results don't depend on the CPUs of the
    // machine running the test. The last argument stands in front of the mount points that
    // mountinfo names, so /sys/fs/cgroup is looked up below root.
    int Usable(int affinity) const { return UsableCpus(affinity, (root / "proc").string(), root.string()); }
    static inline int counter = 0;
};

const std::string kV2Mount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
// A mixed layout: the CPU controller sits in a v1 hierarchy while a cgroup2 mount exists beside
// it, so the limit has to come from the v1 files. The first line also has the optional field
// shared:9 before the dash, which shifts the fields after it.
const std::string kV1Mounts =
    "33 32 0:30 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:9 - cgroup cgroup rw,cpu,cpuacct\n"
    "35 32 0:32 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

TEST(CpuCount, CgroupQuotaLowersTheAffinityCount)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        int affinity, expected;
    };
    // Expected is the quota divided by its period, rounded up, and capped by the affinity count.
    // For the nested case, 400000/100000 is 4 and 50000/50000 is 1, so 16 CPUs come down to 1. In
    // the container case the mount's root and the process's cgroup are both /docker/abc, so the
    // files lie directly in the mount point.
    const Case cases[] = {
        {"v2, a container's own cgroup at the top, 1.5 CPUs rounds up",
         {{"/proc/mountinfo", kV2Mount}, {"/proc/cgroup", "0::/\n"}, {"/sys/fs/cgroup/cpu.max", "150000 100000\n"}},
         8, 2},
        {"v2 without a limit",
         {{"/proc/mountinfo", kV2Mount}, {"/proc/cgroup", "0::/\n"}, {"/sys/fs/cgroup/cpu.max", "max 100000\n"}},
         8, 8},
        {"v2, the limit on a parent folder holds for the leaf",
         {{"/proc/mountinfo", kV2Mount},
          {"/proc/cgroup", "0::/kubepods/pod1/c1\n"},
          {"/sys/fs/cgroup/kubepods/pod1/cpu.max", "300000 100000\n"},
          {"/sys/fs/cgroup/kubepods/pod1/c1/cpu.max", "max 100000\n"}},
         16, 3},
        {"v2, the lowest of two nested limits",
         {{"/proc/mountinfo", kV2Mount},
          {"/proc/cgroup", "0::/a/b\n"},
          {"/sys/fs/cgroup/a/cpu.max", "400000 100000\n"},
          {"/sys/fs/cgroup/a/b/cpu.max", "50000 50000\n"}},
         16, 1},
        {"v2, a limit above the affinity count",
         {{"/proc/mountinfo", kV2Mount}, {"/proc/cgroup", "0::/\n"}, {"/sys/fs/cgroup/cpu.max", "1600000 100000\n"}},
         4, 4},
        {"v2, a fifth of a CPU is still one",
         {{"/proc/mountinfo", kV2Mount}, {"/proc/cgroup", "0::/\n"}, {"/sys/fs/cgroup/cpu.max", "20000 100000\n"}},
         4, 1},
        {"v1 cpu,cpuacct, a batch job's cgroup",
         {{"/proc/mountinfo", kV1Mounts},
          {"/proc/cgroup", "4:cpu,cpuacct:/slurm/uid_0/job_5\n2:cpuset:/slurm/uid_0/job_5\n0::/\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/slurm/uid_0/job_5/cpu.cfs_quota_us", "300000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/slurm/uid_0/job_5/cpu.cfs_period_us", "100000\n"}},
         12, 3},
        {"v1 without a limit (-1)",
         {{"/proc/mountinfo", kV1Mounts},
          {"/proc/cgroup", "4:cpu,cpuacct:/\n0::/\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         12, 12},
        {"v1 in a container: the mount shows its cgroup as the top folder",
         {{"/proc/mountinfo",
           "33 32 0:30 /docker/abc /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"},
          {"/proc/cgroup", "3:cpu:/docker/abc\n"},
          {"/sys/fs/cgroup/cpu/cpu.cfs_quota_us", "200000\n"},
          {"/sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
         12, 2},
        {"no cgroup mounted", {{"/proc/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"}, {"/proc/cgroup", ""}},
         6, 6},
        {"a mounted hierarchy without the CPU controller's files",
         {{"/proc/mountinfo", kV2Mount}, {"/proc/cgroup", "0::/user.slice\n"}}, 6, 6},
    };
    for (const Case& c : cases) {
        // Built anew for each case and removed at the end of the pass, so no limit file carries
        // over to the next case.
        const CgroupFixture fixture(c.files);
        EXPECT_EQ(fixture.Usable(c.affinity), c.expected) << c.what;
    }
}

// The real affinity mask, narrowed as taskset does, and this machine's
// real quota (if any) on top.
TEST(CpuCount, FollowsTheAffinityMask)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    // The numbers of the allowed CPUs may have gaps: with 2 and 5 allowed, a mask of one CPU must
    // name 2, not 0.
    std::vector<int> allowed;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &before))
            allowed.push_back(c);
    const double quota = CgroupCpuQuota("/proc/self", "");
    // With one CPU allowed, the size 2 is skipped and the size 1 simply runs twice.
    for (size_t n : {size_t{1}, size_t{2}, allowed.size()}) {
        if (n > allowed.size())
            continue;
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        for (size_t i = 0; i < n; ++i)
            CPU_SET(allowed[i], &narrow);
        ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
        int expected = static_cast<int>(n);
        // A quota of zero or less counts as no limit. The small subtraction keeps a rounding error
        // just above a whole number from adding a CPU, while 1.5 still becomes 2.
        if (quota > 0)
            expected = std::min(expected, static_cast<int>(std::ceil(quota - 1e-9)));
        EXPECT_EQ(UsableCpus(), std::max(1, expected)) << n << " CPUs allowed";
    }
    // The mask belongs to the thread, so later tests would otherwise run on the narrowed one.
    sched_setaffinity(0, sizeof before, &before);
}

// A real quota of 1.5 CPUs, where the machine lets a test make a cgroup:
// a child process moves into it and counts.
TEST(CpuCount, ARealCgroupQuotaLowersTheCount)
{
    struct Hierarchy {
        const char* root;
        bool v2;
    };
    const Hierarchy candidates[] = {
        {"/sys/fs/cgroup/cpu", false}, {"/sys/fs/cgroup/cpu,cpuacct", false}, {"/sys/fs/cgroup", true}};
    std::string group;
    bool v2 = false;
    for (const Hierarchy& h : candidates) {
        // In v2 a child folder gets cpu.max only if its parent's cgroup.subtree_control names the
        // cpu controller. For the v1 candidates the list isn't looked at.
        std::ifstream controls(std::string(h.root) + "/cgroup.subtree_control");
        std::string list((std::istreambuf_iterator<char>(controls)), std::istreambuf_iterator<char>());
        if (h.v2 ? list.find("cpu") == std::string::npos : !fs::exists(std::string(h.root) + "/cpu.cfs_quota_us"))
            continue;
        const std::string path = std::string(h.root) + "/kravona-cpu-test-" + std::to_string(getpid());
        std::error_code ec;
        // With an error code, a refusal such as a read-only mount doesn't throw, and the next
        // candidate is tried.
        if (fs::create_directory(path, ec)) {
            group = path;
            v2 = h.v2;
            break;
        }
    }
    if (group.empty())
        GTEST_SKIP() << "no cgroup with the CPU controller that this test may create";
    // Both forms give 150000/100000, or 1.5 CPUs; v1 splits quota and period over two files.
    const bool set = v2 ? static_cast<bool>(std::ofstream(group + "/cpu.max") << "150000 100000")
                        : static_cast<bool>(std::ofstream(group + "/cpu.cfs_period_us") << "100000") &&
                              static_cast<bool>(std::ofstream(group + "/cpu.cfs_quota_us") << "150000");
    // Stays -1 if no child ran or it didn't exit normally, which can't equal the expected count of
    // at least 1.
    int counted = -1;
    if (set) {
        // Only the child joins the group; the test process stays outside, as a group with a live
        // process in it can't be removed.
        const pid_t child = fork();
        if (child == 0) {
            std::ofstream(group + "/cgroup.procs") << getpid() << std::flush;
            // The count travels back as the exit status, which holds 0 to 255. _exit skips the
            // exit handlers and the output buffers copied from the parent.
            _exit(UsableCpus());
        }
        int status = 0;
        waitpid(child, &status, 0);
        counted = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Removed before the assertions, so a failure doesn't leave the group behind. A plain remove
    // is enough, since the kernel drops a cgroup's control files along with its folder.
    fs::remove(group);  // empty again once the child has ended
    ASSERT_TRUE(set) << "could not set the quota of " << group;
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // 1.5 rounds up to 2, but a machine that allows only one CPU must still give 1.
    EXPECT_EQ(counted, std::min(2, CPU_COUNT(&allowed))) << group;
}

}  // namespace
