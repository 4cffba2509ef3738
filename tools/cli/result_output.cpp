// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/result_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lab/arena_log.h"
#include "tools/cli/cli_options.h"

namespace {
int resultDescriptor = STDOUT_FILENO;
}

void KeepResultsPrivate()
{
    if (resultDescriptor != STDOUT_FILENO)
        return;
    // Above 2, so that a closed standard descriptor is not taken over.
    const int saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0)
        return;  // no standard output: writing the result fails and says so
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(saved);
        return;
    }
    resultDescriptor = saved;
}

int ResultDescriptor() { return resultDescriptor; }

void PrintResult(const std::string& text)
{
    errno = 0;
    if (!WriteWhole(ResultDescriptor(), text))
        throw RunFailure(std::string("the result could not be written to standard output: ") + std::strerror(errno));
}
