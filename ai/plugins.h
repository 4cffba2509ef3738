// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/settings.h"
#include "kravona/plugin.h"
#include "platform/crash_note.h"

// One evaluator kind's plug-in slot. Written only while plug-ins are loaded,
// read-only afterwards.
struct PluginSlot {
    bool loaded;
    char name[1024];
    KravonaEvaluateFn evaluate;
    char path[4096] = {};  // the file it came from, as listed; named when the plug-in crashes
    char copy[4096] = {};  // the private copy of it that was checked and loaded
};

// Slot k serves evaluator kind k. All empty until LoadPlugins runs.
extern PluginSlot PluginSlots[kEvaluatorKinds];
inline PluginSlot& SlotOf(EvaluatorKind kind) { return PluginSlots[static_cast<int32_t>(kind)]; }

// What became of one *.dll file of a plug-in folder, in load order.
struct PluginFileOutcome {
    std::string path;
    int slot = -1;        // the slot it fills, -1 when skipped or never opened
    std::string skipped;  // why not, when slot is -1
};

// Fills the slots from the folder ChoosePluginFolder chooses for the running
// executable; a rejected KRAVONA_PLUGIN_DIR is reported on standard error.
void LoadPlugins();
// The same from a folder of the caller's choice (the headless tool, tests).
// A folder that cannot be listed (missing, unreadable) fills nothing, with
// the reason in folderError when given (left empty when it was listed).
std::vector<PluginFileOutcome> LoadPluginsFrom(const std::string& folder, std::string* folderError = nullptr);
// Loads one library into one slot; true when the slot now holds it, else
// the reason in whyNot when given. What is checked and loaded is a private
// copy of the file and of the files beside it that share its stem, made
// first, so that a file rewritten meanwhile cannot change the bytes under
// the loader; the slot's path stays the file's own.
bool LoadPlugin(PluginSlot& slot, const std::string& path, std::string* whyNot = nullptr);
// The folder the private copies of this process go to, empty before the
// first; it is removed when the process ends normally.
std::string PluginCopyFolder();

// The desktop program's plug-in folder: KRAVONA_PLUGIN_DIR when it is an
// absolute path; else "PlugIn" in executableDirectory when that holds any
// *.dll; else the per-user folder $XDG_DATA_HOME/kravona/PlugIn (or
// ~/.local/share/kravona/PlugIn). Null environment values are unset ones. A
// KRAVONA_PLUGIN_DIR that is set but empty or relative is ignored, with the
// line to print in warning.
struct PluginFolderChoice {
    std::string folder;
    std::string warning;
};
PluginFolderChoice ChoosePluginFolder(const std::string& executableDirectory, const char* pluginDirVariable,
                                const char* xdgDataHome, const char* home);
// Empties all three slots (modules that loaded stay loaded). For tests.
void ClearPluginSlots();

// A fresh instance of a loaded plug-in for one game: the slot's private
// copy, with the files beside it that share its stem (a weights file, say),
// is copied into a private folder of the thread and loaded from there, so
// that no state of a plug-in carries over from another game or reaches
// across threads. While it exists, EvaluateSelected on the constructing
// thread calls these instances; names, paths and the loaded flags stay
// those of PluginSlots. The copies are unloaded when it is destroyed; the
// thread loads them again for its next game (copying anew when the loader
// kept one loaded) and removes them when it ends.
//
// A plug-in whose instance leaves a thread of its own running would crash
// once its code is unloaded under that thread: such an instance stays
// loaded, and every later construction throws PluginKeptThread naming it.
// Threads that ran already when the instances were made (a toolkit's
// workers in the desktop program) are not taken for such a thread.
class FreshPluginInstances {
public:
    // Instances of the slot of evaluator kind `kind` only (the others call
    // the slots' shared instances), or of every slot for -1. Throws
    // PluginCopyError when a copy cannot be made or loaded.
    explicit FreshPluginInstances(int kind = -1);
    ~FreshPluginInstances();
    FreshPluginInstances(const FreshPluginInstances&) = delete;
    FreshPluginInstances& operator=(const FreshPluginInstances&) = delete;

private:
    void Release();

    PluginSlot slots_[3] = {};
    void* modules_[3] = {};
    std::vector<int> runningBefore_;  // the process's threads when they were made
    const PluginSlot* previous_ = nullptr;
};

// Marks the calling thread as one of the program's own (a game thread), not
// one a plug-in started; see FreshPluginInstances.
void NoteProgramThread();
// Counts every thread running now as one of the program's: a shell whose
// toolkit starts threads of its own at any time calls it before it makes
// fresh instances, so that only threads started meanwhile count as the plug-in's.
void NoteThreadsRunningNow();

struct PluginCopyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct PluginKeptThread : PluginCopyError {
    using PluginCopyError::PluginCopyError;
};

// The score of a candidate board with evaluator kind `kind`: the plug-in of
// that kind's slot when loaded, else the built-in evaluator.
int32_t EvaluateSelected(EvaluatorKind kind, const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                         int32_t lowestHeight);
// The same with a stored kind number (see EvaluatorKindOf).
int32_t EvaluateSelected(int32_t kind, const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                         int32_t lowestHeight);
// The same with the kind of the setting EvalueateType.
int32_t EvaluateSelected(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);

// Plug-in code runs on this thread while it lives: a crash or an exit() in
// it names `file`.
class CallingPlugin {
public:
    explicit CallingPlugin(const char* file) : before_(krv::crashCulprit) { krv::crashCulprit = file; }
    ~CallingPlugin() { krv::crashCulprit = before_; }
    CallingPlugin(const CallingPlugin&) = delete;
    CallingPlugin& operator=(const CallingPlugin&) = delete;

private:
    const char* before_;
};

// The slot EvaluateSelected reads for a kind on the calling thread.
const PluginSlot& SelectedSlot(EvaluatorKind kind);

// EvaluateSelected's call of a loaded slot, for a caller that looked the slot
// up once (SelectedSlot), made the thread ready for plug-ins once
// (krv::PrepareThreadForPlugins) and calls it many times on one board size.
inline int32_t CallPlugin(const PluginSlot& slot, const CBoard& board, int32_t width, int32_t height,
                          int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    const CallingPlugin calling(slot.path);  // left again also when an exception comes through
    return slot.evaluate(&board.grid[kSpawnRows][0], width, height, firstCleared, secondCleared, lowestHeight);
}

// The name the evaluator menu shows for a kind, untranslated: the plug-in's
// in the kind's slot, else the built-in evaluator's.
std::string EvaluatorName(EvaluatorKind kind);

// A slot's name as UTF-8 text: the bytes as they are when they are valid
// UTF-8, else read as code page 936.
std::string PluginDisplayName(const char* nameBytes);
