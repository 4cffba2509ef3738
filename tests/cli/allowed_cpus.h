// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>
#include <cstring>
#include <vector>

// The CPUs this process may run on, lowest first: the ones a test hands to
// taskset to narrow what kravona-cli sees. A failing sched_getaffinity fails
// the test (and leaves the list empty, so the caller's skip does not hide it).
inline std::vector<int> AllowedCpus()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        ADD_FAILURE() << "sched_getaffinity: " << std::strerror(errno);
        return {};
    }
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed))
            cpus.push_back(c);
    return cpus;
}
