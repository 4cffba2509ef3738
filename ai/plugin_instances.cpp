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

// The folder holds copies, never links: the loader hands back the object it
// already has for another name of the same file.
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

}  // namespace

FreshPluginInstances::FreshPluginInstances()
{
    bool any = false;
    for (const PluginSlot& slot : PluginSlots)
        any = any || slot.loaded;
    if (any) {
        std::string pattern = (fs::temp_directory_path() / "kravona-plugin-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw PluginCopyError("cannot make a folder for plug-in copies in " + fs::temp_directory_path().string() +
                                  ": " + std::strerror(errno));
        folder_ = pattern;
    }
    try {
        for (int k = 0; k < 3; ++k) {
            slots_[k] = PluginSlots[k];
            if (!slots_[k].loaded)
                continue;
            const fs::path original = slots_[k].path;
            const fs::path folder = fs::path(folder_) / std::to_string(k);
            fs::create_directory(folder);
            CopyWithCompanions(original, folder);
            const std::string copy = (folder / original.filename()).string();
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
    for (void*& module : modules_) {
        krv::CloseModule(module);
        module = nullptr;
    }
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}
