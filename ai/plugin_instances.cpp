// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "ai/plugin_copies.h"
#include "ai/plugins.h"
#include "platform/crash_note.h"
#include "platform/module_loader.h"
#include "platform/small_file.h"

// Defined beside EvaluateSelected, which reads it.
extern thread_local constinit const PluginSlot* threadSlots;

namespace fs = std::filesystem;

namespace {

// Far above any evaluator library or its weights; a file that keeps
// growing is not copied without end.
constexpr off_t kCopyLimit = off_t{256} << 20;

bool CopyRegularFile(const std::string& from, const std::string& to, std::string& whyNot)
{
    // Devices and FIFOs are never opened (see OpenRegular).
    const krv::RegularFile source = krv::OpenRegular(from, O_RDONLY);
    if (source.notRegular) {
        whyNot = from + ": not a regular file";
        return false;
    }
    if (source.fd < 0) {
        whyNot = from + ": cannot be read: " + std::strerror(source.error);
        return false;
    }
    const int in = source.fd;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (out < 0) {
        whyNot = to + ": cannot be written: " + std::strerror(errno);
        close(in);
        return false;
    }
    char buffer[65536];
    off_t total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            whyNot = from + ": cannot be read: " + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += n;
        if (total > kCopyLimit) {
            whyNot = from + ": larger than 256 MiB";
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                whyNot = to + ": cannot be written: " + std::strerror(errno);
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    close(in);
    if (close(out) != 0 && ok) {
        whyNot = to + ": cannot be written: " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

// The process's own copies: one folder, one numbered folder in it per copy.
struct ProcessCopies {
    std::mutex making;
    std::string folder;
    unsigned made = 0;
    ~ProcessCopies()
    {
        if (!folder.empty()) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
};

ProcessCopies& TheProcessCopies()
{
    static ProcessCopies copies;
    return copies;
}

std::string NewTemporaryFolder(std::string& whyNot)
{
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : base) / "kravona-plugin-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        whyNot = "cannot make a folder for plug-in copies: " + pattern + ": " + std::strerror(errno);
        return {};
    }
    return pattern;
}

}  // namespace

// Copies, never links: the loader hands back the object it already has for
// another name of the same file.
std::string CopyWithCompanions(const std::string& original, const std::string& folder, std::string& whyNot)
{
    const fs::path file = original;
    const std::string copy = (fs::path(folder) / file.filename()).string();
    if (!CopyRegularFile(original, copy, whyNot))
        return {};
    const std::string stem = file.stem().string();
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(file.parent_path(), ec)) {
        const fs::path& other = e.path();
        if (other.filename() == file.filename() || other.stem().string() != stem || !e.is_regular_file(ec))
            continue;
        if (!CopyRegularFile(other.string(), (fs::path(folder) / other.filename()).string(), whyNot))
            return {};
    }
    return copy;
}

std::string MakePrivateCopy(const std::string& original, std::string& whyNot)
{
    ProcessCopies& copies = TheProcessCopies();
    std::string place;
    {
        const std::lock_guard<std::mutex> hold(copies.making);
        if (copies.folder.empty())
            copies.folder = NewTemporaryFolder(whyNot);
        if (copies.folder.empty())
            return {};
        place = copies.folder + "/" + std::to_string(copies.made++);
    }
    if (mkdir(place.c_str(), 0700) != 0) {
        whyNot = "cannot make a folder for plug-in copies: " + place + ": " + std::strerror(errno);
        return {};
    }
    std::string copy = CopyWithCompanions(original, place, whyNot);
    if (copy.empty()) {
        std::error_code ec;
        fs::remove_all(place, ec);
    }
    return copy;
}

void RemovePrivateCopy(const std::string& copy)
{
    std::error_code ec;
    fs::remove_all(fs::path(copy).parent_path(), ec);
}

std::string PluginCopyFolder()
{
    ProcessCopies& copies = TheProcessCopies();
    const std::lock_guard<std::mutex> hold(copies.making);
    return copies.folder;
}

namespace {

// A thread's copies, kept from one game to the next: as long as the loader
// really unloads a copy after its game, loading it again gives a fresh
// instance without copying files for every game. A copy that stays loaded
// (a library marked NODELETE, say) is replaced by a new one.
struct ThreadCopies {
    std::string folder;     // made on first use, removed when the thread ends
    std::string copy[3];    // the loadable copy for each slot, empty for none
    std::string source[3];  // what it is a copy of
    unsigned made = 0;

    ~ThreadCopies()
    {
        if (!folder.empty()) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }

    const std::string& CopyFor(int k, const std::string& original)
    {
        if (!copy[k].empty() && source[k] == original)
            return copy[k];
        Forget(k);
        std::string whyNot;
        if (folder.empty() && (folder = NewTemporaryFolder(whyNot)).empty())
            throw PluginCopyError(whyNot);
        const std::string place = folder + "/" + std::to_string(made++);
        if (mkdir(place.c_str(), 0700) != 0)
            throw PluginCopyError("cannot copy a plug-in for a game: " + place + ": " + std::strerror(errno));
        copy[k] = CopyWithCompanions(original, place, whyNot);
        if (copy[k].empty())
            throw PluginCopyError("cannot copy a plug-in for a game: " + whyNot);
        source[k] = original;
        return copy[k];
    }

    void Forget(int k)
    {
        if (copy[k].empty())
            return;
        std::error_code ec;
        fs::remove_all(fs::path(copy[k]).parent_path(), ec);
        copy[k].clear();
        source[k].clear();
    }
};

thread_local ThreadCopies threadCopies;

// Threads of the program's own; any other thread running when a game ends
// was started by plug-in code. Those running before the first instance was
// made (a thread of a plug-in's shared instance, which stays loaded) count
// as the program's too.
std::mutex threadsNoting;
std::set<pid_t> programThreads;
std::once_flag baselineTaken;
std::atomic<bool> threadKept{false};
std::string keptBy;  // the plug-in, once threadKept

// The process's threads, except those already exiting.
std::vector<pid_t> LiveThreads()
{
    std::vector<pid_t> tids;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return tids;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        const long tid = std::strtol(e->d_name, &end, 10);
        if (tid <= 0 || *end != '\0')
            continue;
        char path[64], stat[512] = {};
        std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", tid);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;  // gone meanwhile
        const ssize_t n = read(fd, stat, sizeof stat - 1);
        close(fd);
        // The state follows the name in parentheses, which may hold anything.
        const char* paren = n > 0 ? std::strrchr(stat, ')') : nullptr;
        if (paren && paren[1] == ' ' && (paren[2] == 'Z' || paren[2] == 'X'))
            continue;
        tids.push_back(static_cast<pid_t>(tid));
    }
    closedir(dir);
    return tids;
}

bool StrangerRunning(const std::vector<int>& excused)
{
    // A thread that was joined just now, or a thread of the program's own
    // that was started but has not yet said so, is given a moment.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const std::vector<pid_t> live = LiveThreads();
        bool stranger = false;
        {
            const std::lock_guard<std::mutex> hold(threadsNoting);
            for (const pid_t tid : live)
                stranger = stranger || (!programThreads.count(tid) &&
                                        std::find(excused.begin(), excused.end(), tid) == excused.end());
        }
        if (!stranger)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

void NoteProgramThread()
{
    thread_local bool noted = false;
    if (noted)
        return;
    noted = true;
    const std::lock_guard<std::mutex> hold(threadsNoting);
    programThreads.insert(gettid());
}

void NoteThreadsRunningNow()
{
    const std::vector<pid_t> live = LiveThreads();
    const std::lock_guard<std::mutex> hold(threadsNoting);
    programThreads.insert(live.begin(), live.end());
}

FreshPluginInstances::FreshPluginInstances(int kind)
{
    std::call_once(baselineTaken, [] {
        const std::vector<pid_t> live = LiveThreads();
        const std::lock_guard<std::mutex> hold(threadsNoting);
        programThreads.insert(live.begin(), live.end());
        programThreads.insert(getpid());
    });
    NoteProgramThread();
    // What runs already is none of these instances' doing.
    for (const pid_t tid : LiveThreads())
        runningBefore_.push_back(tid);
    if (threadKept) {
        const std::lock_guard<std::mutex> hold(threadsNoting);
        throw PluginKeptThread("the plug-in " + keptBy +
                               " keeps a thread running after its game; the arena unloads each game's instance "
                               "of a plug-in, so it cannot play this one (play can)");
    }
    krv::PrepareThreadForPlugins();
    try {
        for (int k = 0; k < 3; ++k) {
            slots_[k] = PluginSlots[k];
            if (!slots_[k].loaded || (kind >= 0 && k != kind))
                continue;
            const std::string& copy = threadCopies.CopyFor(k, slots_[k].copy);
            const char* before = krv::crashCulprit;
            krv::crashCulprit = PluginSlots[k].path;  // its constructors run now
            modules_[k] = krv::OpenModule(copy);
            krv::crashCulprit = before;
            auto evaluate = reinterpret_cast<KravonaEvaluateFn>(krv::ModuleSymbol(modules_[k], "Evaluate"));
            if (!evaluate)
                throw PluginCopyError(std::string("the copy of the plug-in ") + PluginSlots[k].path + " did not load");
            krv::NoteModuleRanges(modules_[k], PluginSlots[k].path);
            slots_[k].evaluate = evaluate;
        }
    } catch (...) {
        Release();
        throw;
    }
    previous_ = threadSlots;
    threadSlots = slots_;
}

FreshPluginInstances::~FreshPluginInstances()
{
    if (threadSlots == slots_)
        threadSlots = previous_;
    Release();
}

void FreshPluginInstances::Release()
{
    bool any = false;
    for (void* m : modules_)
        any = any || m;
    if (!any)
        return;
    if (threadKept || StrangerRunning(runningBefore_)) {
        // Unloading would pull the code from under that thread: the
        // instances stay, and no further ones are made.
        const std::lock_guard<std::mutex> hold(threadsNoting);
        if (!threadKept.exchange(true)) {
            for (int k = 0; k < 3 && keptBy.empty(); ++k)
                if (modules_[k])
                    keptBy = slots_[k].path;
        }
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (!modules_[k])
            continue;
        krv::CloseModule(modules_[k]);
        modules_[k] = nullptr;
        if (krv::IsModuleLoaded(threadCopies.copy[k]))
            threadCopies.Forget(k);
    }
}
