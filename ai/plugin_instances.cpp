#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ai/plugins.h"
#include "platform/module_loader.h"

// Defined beside EvaluateSelected, which reads it.
extern thread_local constinit const PluginSlot* threadSlots;

namespace fs = std::filesystem;

namespace {

// Copies, never links: the loader hands back the object it already has for
// another name of the same file.
void CopyWithCompanions(const fs::path& file, const fs::path& folder)
{
    const std::string stem = file.stem().string();
    fs::copy_file(file, folder / file.filename());
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(file.parent_path(), ec)) {
        const fs::path& other = e.path();
        if (other.filename() == file.filename() || other.stem().string() != stem || !e.is_regular_file(ec))
            continue;
        fs::copy_file(other, folder / other.filename());
    }
}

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

    const std::string& CopyFor(int k, const fs::path& original)
    {
        if (!copy[k].empty() && source[k] == original.string())
            return copy[k];
        Forget(k);
        if (folder.empty()) {
            std::string pattern = (fs::temp_directory_path() / "kravona-plugin-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                throw PluginCopyError("cannot make a folder for plug-in copies in " +
                                      fs::temp_directory_path().string() + ": " + std::strerror(errno));
            folder = pattern;
        }
        const fs::path place = fs::path(folder) / std::to_string(made++);
        fs::create_directory(place);
        CopyWithCompanions(original, place);
        copy[k] = (place / original.filename()).string();
        source[k] = original.string();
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

}  // namespace

FreshPluginInstances::FreshPluginInstances()
{
    try {
        for (int k = 0; k < 3; ++k) {
            slots_[k] = PluginSlots[k];
            if (!slots_[k].loaded)
                continue;
            const fs::path original = slots_[k].path;
            const std::string& copy = threadCopies.CopyFor(k, original);
            modules_[k] = krv::OpenModule(copy);
            auto evaluate = reinterpret_cast<KravonaEvaluateFn>(krv::ModuleSymbol(modules_[k], "Evaluate"));
            if (!evaluate)
                throw PluginCopyError("the copy of the plug-in " + original.string() + " did not load");
            slots_[k].evaluate = evaluate;
        }
    } catch (const fs::filesystem_error& e) {
        Release();
        throw PluginCopyError(std::string("cannot copy a plug-in for a game: ") + e.what());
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
    for (int k = 0; k < 3; ++k) {
        if (!modules_[k])
            continue;
        krv::CloseModule(modules_[k]);
        modules_[k] = nullptr;
        if (krv::IsModuleLoaded(threadCopies.copy[k]))
            threadCopies.Forget(k);
    }
}
