// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/plugins.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/evaluator.h"
#include "ai/plugin_copies.h"
#include "engine/settings.h"
#include "platform/crash_note.h"
#include "platform/module_loader.h"

// Loads plug-in libraries from a folder into the evaluator slots and sends each scoring request to
// the slot's plug-in or, when the slot is empty, to the built-in evaluator. LoadPlugins picks the
// folder, LoadPluginsFrom offers its files one by one, and LoadPlugin copies, opens and checks a
// file before marking its slot loaded. Scoring reads the slots without a lock, so loading has to
// be finished before other threads score. A thread with slots of its own in threadSlots scores
// through those, while displayed names still come from the shared slots.
PluginSlot PluginSlots[kEvaluatorKinds] = {};

// The slots EvaluateSelected calls on this thread: PluginSlots unless a game
// has instances of its own.
thread_local constinit const PluginSlot* threadSlots = nullptr;

namespace {

// The refusal texts in LoadPlugin spell this size out as 1024, so the two must change together.
constexpr size_t kNameCapacity = sizeof(PluginSlot{}.name);

// The text's length when it fits the slot's name field with its terminator.
bool NameFits(const char* text, size_t& length)
{
    if (!text)
        return false;
    // At most kNameCapacity bytes are read, so a name without a terminator is not followed
    // further. 1023 bytes fit, 1024 do not.
    length = strnlen(text, kNameCapacity);
    return length < kNameCapacity;
}

}  // namespace

namespace {

// The reason with the private copy's path given as the file's own.
std::string AsOriginal(std::string text, const std::string& copy, const std::string& original)
{
    // The search resumes after the inserted text; otherwise an original that contains the copy's
    // path would be replaced again without end. The copy's path must not be empty, since an empty
    // text is found everywhere.
    for (size_t at = 0; (at = text.find(copy, at)) != std::string::npos; at += original.size())
        text.replace(at, copy.size(), original);
    return text;
}

}  // namespace

bool LoadPlugin(PluginSlot& slot, const std::string& path, std::string* whyNot)
{
    // Cleared first, so that after any refusal the slot counts as empty and its kind is scored by
    // the built-in evaluator.
    slot.loaded = false;
    if (path.size() >= sizeof slot.path) {
        if (whyNot)
            *whyNot = "the path is too long";
        return false;
    }
    // Both calls come before the module is opened, because opening it already runs plug-in code on
    // this thread.
    krv::InstallCrashNote();
    krv::PrepareThreadForPlugins();
    std::string reason;
    const std::string copy = MakePrivateCopy(path, reason);
    // Two failures share this branch: no copy was made, or its path does not fit the slot with a
    // terminator. Only in the second is there a copy to remove.
    if (copy.empty() || copy.size() >= sizeof slot.copy) {
        if (whyNot)
            *whyNot = "cannot be copied for loading: " + (copy.empty() ? reason : "the path is too long");
        if (!copy.empty())
            RemovePrivateCopy(copy);
        return false;
    }
    void* module = nullptr;
    {
        const CallingPlugin calling(path.c_str());  // its constructors run in the loader
        module = krv::OpenModule(copy, &reason);
    }
    if (!module) {
        RemovePrivateCopy(copy);
        if (whyNot)
            *whyNot = "not a loadable library: " + AsOriginal(reason, copy, path);
        return false;
    }
    krv::NoteModuleRanges(module, path.c_str());
    // Every refusal after a successful open goes through here. The module is closed first and its
    // copy removed only if the loader really let go of it; a library can stay loaded after a
    // close, and then its file is left in place.
    auto refuse = [&](const char* why) {
        {
            const CallingPlugin calling(path.c_str());  // its destructors run now
            krv::CloseModule(module);
        }
        if (!krv::IsModuleLoaded(copy))
            RemovePrivateCopy(copy);
        if (whyNot)
            *whyNot = why;
        return false;
    };
    auto getName = reinterpret_cast<KravonaGetNameFn>(krv::ModuleSymbol(module, "GetName"));
    auto evaluate = reinterpret_cast<KravonaEvaluateFn>(krv::ModuleSymbol(module, "Evaluate"));
    if (!getName)
        return refuse("no export GetName");
    if (!evaluate)
        return refuse("no export Evaluate");
    // Covers both GetName calls up to the return. The marker inside refuse nests in this one and
    // restores it when it ends.
    const CallingPlugin calling(path.c_str());
    const char* first = getName();
    size_t length = 0;
    if (!first)
        return refuse("GetName returned a null pointer");
    if (!NameFits(first, length))
        return refuse("GetName returned a name of 1024 bytes or more");
    // The copy comes from a second call; it is measured again so that a
    // plug-in that changes its answer cannot overrun the field.
    const char* name = getName();
    if (!name)
        return refuse("GetName returned a null pointer");
    if (!NameFits(name, length))
        return refuse("GetName returned a name of 1024 bytes or more");
    // The slot is written only now that every check has passed. The length is that of the second
    // answer, and the extra byte is its terminator.
    std::memcpy(slot.name, name, length + 1);
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::memcpy(slot.copy, copy.c_str(), copy.size() + 1);
    // This pointer leads into the module, which is therefore left open on success.
    slot.evaluate = evaluate;
    slot.loaded = true;
    return true;
}

std::vector<PluginFileOutcome> LoadPluginsFrom(const std::string& folder, std::string* folderError)
{
    std::vector<PluginFileOutcome> outcomes;
    int error = 0;
    const std::vector<std::string> files = krv::FindDllFiles(folder, &error);
    // LoadPlugins compares against the text "no such folder" to stay quiet, so the wording must
    // match there.
    if (folderError)
        *folderError = error == 0 ? std::string() : error == ENOENT || error == ENOTDIR ? "no such folder" : std::strerror(error);
    // Slots fill from 2 down to 0, and k moves only after a success. With files a, b and c where b
    // is refused, a gets slot 2, c gets slot 1 and slot 0 stays empty. After three successes k is
    // -1 and the remaining files are only listed as skipped.
    int k = 2;
    for (const std::string& path : files) {
        PluginFileOutcome o;
        o.path = path;
        if (k < 0)
            o.skipped = "not opened: all three slots are taken";
        else if (LoadPlugin(PluginSlots[k], path, &o.skipped))
            o.slot = k--;
        outcomes.push_back(std::move(o));
    }
    return outcomes;
}

PluginFolderChoice ChoosePluginFolder(const std::string& executableDirectory, const char* pluginDirVariable,
                                const char* xdgDataHome, const char* home)
{
    PluginFolderChoice choice;
    if (pluginDirVariable) {
        // An empty value fails this test too, since its first character is the terminator. The
        // warning then travels with whichever folder is chosen below.
        if (pluginDirVariable[0] == '/') {
            choice.folder = pluginDirVariable;
            return choice;
        }
        choice.warning = std::string("KRAVONA_PLUGIN_DIR ignored: \"") + pluginDirVariable +
                         "\" is not an absolute folder";
    }
    // Joined without a separator, so executableDirectory must end in a slash.
    const std::string beside = executableDirectory + "PlugIn";
    // A folder without any library is passed over here, yet it is still the last resort when
    // neither environment path is absolute.
    if (!krv::FindDllFiles(beside).empty()) {
        choice.folder = beside;
        return choice;
    }
    // XDG_DATA_HOME counts only when it is an absolute path, as on every XDG desktop.
    if (xdgDataHome && xdgDataHome[0] == '/')
        choice.folder = std::string(xdgDataHome) + "/kravona/PlugIn";
    else if (home && home[0] == '/')
        choice.folder = std::string(home) + "/.local/share/kravona/PlugIn";
    else
        choice.folder = beside;
    return choice;
}

void LoadPlugins()
{
    const PluginFolderChoice choice = ChoosePluginFolder(krv::ExecutableDirectory(), std::getenv("KRAVONA_PLUGIN_DIR"),
                                                   std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!choice.warning.empty())
        std::fprintf(stderr, "kravona: %s\n", choice.warning.c_str());
    std::string folderError;
    LoadPluginsFrom(choice.folder, &folderError);
    // A missing folder is the usual case; one that is there but cannot be read is worth a word.
    if (!folderError.empty() && folderError != "no such folder")
        std::fprintf(stderr, "kravona: the plug-in folder %s cannot be read (%s): no plug-ins\n", choice.folder.c_str(),
                     folderError.c_str());
}

void ClearPluginSlots()
{
    for (PluginSlot& slot : PluginSlots)
        slot = PluginSlot{};
}

std::string EvaluatorName(EvaluatorKind kind)
{
    const PluginSlot& slot = SlotOf(kind);
    // The slot keeps the plug-in's raw bytes; they are turned into UTF-8 on each request.
    return slot.loaded ? PluginDisplayName(slot.name) : EvaluatorOf(kind).name;
}

const PluginSlot& SelectedSlot(EvaluatorKind kind)
{
    // The kind is used directly as an index, so a thread's own array must be laid out like
    // PluginSlots and outlive its use here.
    return (threadSlots ? threadSlots : PluginSlots)[static_cast<int32_t>(kind)];
}

int32_t EvaluateSelected(EvaluatorKind kind, const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                         int32_t lowestHeight)
{
    const PluginSlot& slot = SelectedSlot(kind);
    if (slot.loaded) {
        // Repeated on each call because the scoring thread need not be the one that loaded the
        // plug-in. Callers that score many boards can prepare once and use CallPlugin directly.
        krv::PrepareThreadForPlugins();
        return CallPlugin(slot, board, theSettings.Width, theSettings.Height, firstCleared, secondCleared,
                          lowestHeight);
    }
    return EvaluatorOf(kind).score(board, firstCleared, secondCleared, lowestHeight);
}

int32_t EvaluateSelected(int32_t kind, const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                         int32_t lowestHeight)
{
    // A stored number passes through EvaluatorKindOf before it can index a slot.
    return EvaluateSelected(EvaluatorKindOf(kind), board, firstCleared, secondCleared, lowestHeight);
}

int32_t EvaluateSelected(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    return EvaluateSelected(theSettings.EvalueateType, board, firstCleared, secondCleared, lowestHeight);
}
