// SPDX-License-Identifier: GPL-3.0-or-later
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "ai/evaluator.h"
#include "platform/module_loader.h"
#include "plugin_folder.h"
#include "plugin_test_support.h"

namespace {

using PluginLoading = PluginFixture;

// The names in slots 0, 1 and 2; "-" for an empty slot.
std::vector<std::string> SlotNames()
{
    // The list starts at slot 0 while loading starts at slot 2, so a single plug-in shows up last:
    // {"-", "-", "Alpha"}.
    std::vector<std::string> names;
    for (const PluginSlot& slot : PluginSlots)
        names.push_back(slot.loaded ? slot.name : "-");
    return names;
}

// Names are ordered without regard to case: d.dll, C.DLL, b.Dll and a.dll are taken as a, b, C, d,
// which puts Alpha in slot 2, Beta in 1, Gamma in 0 and leaves Delta out. A refused library uses
// up no slot: 0.dll comes first, yet Alpha still lands in slot 2.
TEST_F(PluginLoading, SlotsFillFromTwoDownwardInNameOrder)
{
    using Files = std::vector<std::pair<std::string, std::string>>;  // fixture, file name
    const struct {
        const char* what;
        Files files;
        std::vector<std::string> expected;
    } cases[] = {
        {"one plug-in", {{"alpha", "a.dll"}}, {"-", "-", "Alpha"}},
        {"two plug-ins", {{"alpha", "a.dll"}, {"beta", "b.dll"}}, {"-", "Beta", "Alpha"}},
        {"four plug-ins, names in any case",
         {{"delta", "d.dll"}, {"gamma", "C.DLL"}, {"beta", "b.Dll"}, {"alpha", "a.dll"}},
         {"Gamma", "Beta", "Alpha"}},
        {"a library without Evaluate listed first",
         {{"getname_only", "0.dll"}, {"alpha", "a.dll"}},
         {"-", "-", "Alpha"}},
        {"not a .dll file", {{"alpha", "a.so"}, {"beta", "a.dll.bak"}, {"gamma", "g.dll"}}, {"-", "-", "Gamma"}},
    };
    for (const auto& c : cases) {
        ClearPluginSlots();
        PluginFolder folder;
        // Files are created in the order of the table, which in the four-file case is the reverse
        // of name order, so creation order cannot produce the expected result by chance.
        for (const auto& [fixture, fileName] : c.files)
            folder.AddFixture(fixture, fileName);
        LoadPluginsFrom(folder.Path());
        EXPECT_EQ(SlotNames(), c.expected) << c.what;
    }
}

// The number prefixes put the unusable entries ahead of the good one. The loader has to get past
// seven of them, and Alpha in slot 2 shows that none of them took a slot.
TEST_F(PluginLoading, UnusableFilesAreSkippedSilently)
{
    PluginFolder folder;
    folder.AddFile("1-junk.dll", "this is not a library\n");
    folder.AddFile("2-empty.dll", "");
    folder.AddDirectory("3-folder.dll");
    // The paths are kept for IsLoaded, which also matches private copies by file name alone. These
    // names must therefore stay different from those of plug-ins that another test in the same
    // process loads.
    const std::vector<std::string> refused = {
        folder.AddFixture("evaluate_only", "4-evaluate-only.dll"),
        folder.AddFixture("getname_only", "5-getname-only.dll"),
        folder.AddFixture("null_name", "6-null-name.dll"),
        folder.AddFixture("name_1024", "7-long-name.dll"),
    };
    const std::string usable = folder.AddFixture("alpha", "8-alpha.dll");
    LoadPluginsFrom(folder.Path());
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"-", "-", "Alpha"}));
    for (const std::string& path : refused)
        EXPECT_FALSE(IsLoaded(path)) << path << " was refused but stays loaded";
    // Emptying the slots does not unmap an accepted library, so the check that follows looks for
    // the file and not for the slot.
    ClearPluginSlots();
    EXPECT_TRUE(IsLoaded(usable)) << "a plug-in that loaded stays loaded";
}

// A half-copied library: the ELF header and perhaps some segments, not all.
// The loader would map the missing ones and fault on touching them.
TEST_F(PluginLoading, TruncatedLibrariesAreSkipped)
{
    std::ifstream whole(PROBELET_LOW, std::ios::binary);
    // If the sample cannot be opened this string is empty, and the size assertion below stops the
    // test.
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // The sample's four load segments start at 0, 4 kB, 8 kB and 12 kB.
    ASSERT_GT(bytes.size(), 12288u);
    // Each size ends before the fourth segment at 12288. 16 bytes stop inside the ELF header, 4096
    // and 8192 stop exactly where the second and third segments would begin, and 12000 is 288
    // bytes short of the fourth.
    for (const size_t size : {size_t{16}, size_t{64}, size_t{300}, size_t{4096}, size_t{8192}, size_t{12000}}) {
        ClearPluginSlots();
        PluginFolder folder;
        const std::string truncated = folder.AddFile("a-half-copied.dll", bytes.substr(0, size));
        folder.AddFixture("beta", "b.dll");
        LoadPluginsFrom(folder.Path());
        EXPECT_EQ(SlotNames(), (std::vector<std::string>{"-", "-", "Beta"})) << size << " bytes";
        EXPECT_FALSE(IsLoaded(truncated)) << size << " bytes";
    }
    // The whole file under the same name still loads.
    ClearPluginSlots();
    PluginFolder folder;
    folder.AddFile("a-whole.dll", bytes);
    LoadPluginsFrom(folder.Path());
    // The slot keeps the name in the plug-in's own bytes, here code page 936. Conversion for
    // display is left to PluginDisplayName.
    EXPECT_STREQ(PluginSlots[2].name, "\xCB\xE6\xCA\xB1\xB1\xA3\xB3\xD6\xD7\xEE\xB5\xCD");
}

// Opening a FIFO for reading waits for a writer that never comes.
TEST_F(PluginLoading, FifosAndOtherSpecialFilesAreNeverOpened)
{
    PluginFolder folder;
    const std::string fifo = folder.Path() + "/a-fifo.dll";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The link's name ends in .dll and only its target is a device, so the loader has to judge
    // what the link leads to. Reading /dev/zero would never reach an end of file.
    ASSERT_EQ(symlink("/dev/zero", (folder.Path() + "/b-device.dll").c_str()), 0);
    folder.AddFixture("gamma", "c.dll");
    // If the loader opened the FIFO, the test would hang in this call and not reach the
    // expectation below.
    LoadPluginsFrom(folder.Path());
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"-", "-", "Gamma"}));
}

TEST_F(PluginLoading, UnreadableFileIsSkipped)
{
    PluginFolder folder;
    const std::string locked = folder.AddFixture("alpha", "a.dll");
    folder.AddFixture("beta", "b.dll");
    chmod(locked.c_str(), 0);
    // A privileged user can read the file in spite of mode 0. The file would then load as Alpha,
    // so the test is skipped in that case. The folder can still be removed, since deleting a file
    // depends on the directory's permissions.
    if (access(locked.c_str(), R_OK) == 0)
        GTEST_SKIP() << "running with privileges that read any file";
    LoadPluginsFrom(folder.Path());
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"-", "-", "Beta"}));
}

TEST_F(PluginLoading, NoFolderOrNoLibrariesFillNothing)
{
    // A folder that does not exist counts as one without plug-ins: the call returns normally and
    // the slots stay empty.
    LoadPluginsFrom("/nonexistent/kravona/PlugIn");
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"-", "-", "-"}));
    PluginFolder folder;
    folder.AddFile("readme.txt", "no plug-ins here");
    LoadPluginsFrom(folder.Path());
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"-", "-", "-"}));
}

TEST_F(PluginLoading, FilesAfterTheThirdPlugInAreNeverOpened)
{
    PluginFolder folder;
    folder.AddFixture("alpha", "a.dll");
    folder.AddFixture("beta", "b.dll");
    folder.AddFixture("gamma", "c.dll");
    // Three accepted plug-ins use up slots 2, 1 and 0, so this one has nowhere to go. Its file
    // name must be one that no other test in the process loads, because IsLoaded would find that
    // copy by its name.
    const std::string fourth = folder.AddFixture("delta", "d.dll");
    LoadPluginsFrom(folder.Path());
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
    EXPECT_FALSE(IsLoaded(fourth));
}

// The loader checks and maps a private copy of the file and of its
// same-stem companions; what happens to the file afterwards, a rewrite or
// a truncation, reaches neither the slot nor the arena's instances, which
// are copies of that copy.
TEST_F(PluginLoading, WhatLoadsIsAPrivateCopyOfTheFileAndItsCompanions)
{
    PluginFolder folder;
    const std::string file = folder.AddFixture("alpha", "a.dll");
    // This file shares the stem "a" with a.dll and has to travel with it. The next one has another
    // stem and must be left behind.
    folder.AddFile("a.weights", "companion\n");
    folder.AddFile("b.weights", "someone else's\n");
    LoadPluginsFrom(folder.Path());
    const PluginSlot& slot = PluginSlots[2];
    ASSERT_TRUE(slot.loaded);
    EXPECT_EQ(std::string(slot.path), file) << "named as listed";
    const std::filesystem::path copy = slot.copy;
    EXPECT_EQ(copy.filename(), "a.dll");
    // The copy lies two levels down, in a subfolder of the process's copy folder. That lets it
    // keep the name a.dll with its companion beside it.
    EXPECT_EQ(copy.parent_path().parent_path(), PluginCopyFolder());
    EXPECT_TRUE(std::filesystem::exists(copy.parent_path() / "a.weights"));
    EXPECT_FALSE(std::filesystem::exists(copy.parent_path() / "b.weights"));
    // With RTLD_NOLOAD, dlopen returns a handle only for a library that is already mapped, so the
    // question itself loads nothing.
    void* original = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(original, nullptr) << "the file itself is never mapped";

    const CBoard board = Field10x20(kTwoHoles);
    // Touching a mapped page beyond the new end of the file would kill the process, so the
    // evaluations below also show that nothing maps this file.
    std::filesystem::resize_file(file, 100);
    EXPECT_EQ(EvaluateSelected(2, board, 0, 0, 0), 101);
    {
        // These instances are made after the truncation and end with the block, before the file is
        // replaced.
        const FreshPluginInstances instances(2);
        EXPECT_EQ(EvaluateSelected(2, board, 0, 0, 0), 101);
    }
    std::filesystem::remove(file);
    // The listed path now holds Beta, which answers 102. Getting 101 from new instances shows that
    // they come from the copy of Alpha.
    folder.AddFixture("beta", "a.dll");
    const FreshPluginInstances instances;
    EXPECT_EQ(EvaluateSelected(2, board, 0, 0, 0), 101);
    EXPECT_STREQ(PluginSlots[2].name, "Alpha");
}

// A refused copy goes at once; the folder of copies goes with the process.
TEST_F(PluginLoading, RefusedCopiesAreRemoved)
{
    PluginFolder folder;
    folder.AddFixture("evaluate_only", "a.dll");
    folder.AddFile("b.dll", "not a library");
    const std::vector<PluginFileOutcome> outcomes = LoadPluginsFrom(folder.Path());
    // There is one outcome for each of the two files, in name order, so index 1 is b.dll.
    ASSERT_EQ(outcomes.size(), 2u);
    // rfind with position 0 tests for a prefix: the reason and the listed path must come first,
    // and whatever follows them is left open.
    EXPECT_EQ(outcomes[1].skipped.rfind("not a loadable library: " + folder.Path() + "/b.dll", 0), 0u)
        << "the file as listed, not its copy: " << outcomes[1].skipped;
    // An empty path would make is_empty throw, and it would also mean that no copy folder had been
    // made.
    ASSERT_FALSE(PluginCopyFolder().empty());
    EXPECT_TRUE(std::filesystem::is_empty(PluginCopyFolder()));
}

TEST_F(PluginLoading, LoadPluginsReadsTheFolderBesideTheExecutable)
{
    namespace fs = std::filesystem;
    // This folder counts only while KRAVONA_PLUGIN_DIR is unset, since the variable takes
    // precedence over it.
    const fs::path folder = fs::path(krv::ExecutableDirectory()) / "PlugIn";
    ASSERT_FALSE(fs::exists(folder)) << folder << " is left over from an earlier run";
    fs::create_directory(folder);
    fs::copy_file(std::string(KRAVONA_FIXTURE_DIR) + "/beta.dll", folder / "beta.dll");
    LoadPlugins();
    // The slot still reads Beta once the folder is gone. A folder left here would trip the
    // assertion above on the next run.
    fs::remove_all(folder);
    EXPECT_EQ(SlotNames(), (std::vector<std::string>{"-", "-", "Beta"}));
}

TEST_F(PluginLoading, NamesUpTo1023BytesAreTakenWhole)
{
    PluginFolder folder;
    PluginSlot slot{};
    ASSERT_TRUE(LoadPlugin(slot, folder.AddFixture("name_1023", "n.dll")));
    ASSERT_TRUE(slot.loaded);
    // 1 + 1021 + 1 bytes make 1023, or 1024 with the terminating zero. The closing z shows that
    // the tail was not cut off.
    const std::string expected = "L" + std::string(1021, 'n') + "z";
    EXPECT_EQ(std::string(slot.name), expected);

    // The slot still holds the plug-in from above, so this also shows that a refused load leaves a
    // used slot empty.
    EXPECT_FALSE(LoadPlugin(slot, folder.AddFixture("name_1024", "m.dll")));
    EXPECT_FALSE(slot.loaded);
}

// What the fixture's Evaluate received last; read through the library's own export.
struct FixtureCall {
    // LastCall casts the library's exported data to this struct, so the order and types of the
    // fields must match what the fixture exports.
    const uint8_t* cells;
    int32_t width, height, firstCleared, secondCleared, lowestHeight;
    uint8_t bottomLeft;
};

// `path` is the loaded copy's (a slot's `copy`).
FixtureCall LastCall(const std::string& path)
{
    // RTLD_NOLOAD yields the library that is already mapped, whose data the evaluation wrote, and
    // not a new one with untouched data.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << path;
    if (!handle)
        return {};
    // The record is copied out before dlclose gives back the reference that dlopen added.
    const FixtureCall call = *static_cast<const FixtureCall*>(dlsym(handle, "FixtureLastCall"));
    dlclose(handle);
    return call;
}

TEST_F(PluginLoading, PlugInReadsThePlayingFieldInPlace)
{
    PluginFolder folder;
    folder.AddFixture("alpha", "a.dll");
    LoadPluginsFrom(folder.Path());
    CBoard board = Field10x20({"#........."});
    // 1, 2 and 3 differ so that swapped arguments would show up below.
    EXPECT_EQ(EvaluateSelected(2, board, 1, 2, 3), 101);
    const FixtureCall call = LastCall(PluginSlots[2].copy);
    EXPECT_EQ(call.cells, &board.grid[4][0]);
    // The field's 20 rows are grid rows 4 to 23. The bottom one lies 19 rows further on, and 19 *
    // 20 = 380 cells, so a row takes 20 cells in memory although the field is only 10 wide.
    EXPECT_EQ(call.cells + 380, &board.grid[23][0]);
    EXPECT_EQ(call.bottomLeft, 1);
    EXPECT_EQ(call.width, 10);
    EXPECT_EQ(call.height, 20);
    EXPECT_EQ(call.firstCleared, 1);
    EXPECT_EQ(call.secondCleared, 2);
    EXPECT_EQ(call.lowestHeight, 3);
}

TEST_F(PluginLoading, DispatchUsesTheSlotOfTheKind)
{
    const CBoard board = Field10x20(kTwoHoles);
    PluginFolder folder;
    folder.AddFixture("alpha", "a.dll");
    LoadPluginsFrom(folder.Path());
    EXPECT_EQ(EvaluateSelected(2, board, 0, 0, 0), 101);
    // Slots 1 and 0 are empty here, so these kinds fall back to the built-in evaluators.
    EXPECT_EQ(EvaluateSelected(1, board, 0, 0, 0), EvaluateOrvane(board, 0, 0, 0));
    EXPECT_EQ(EvaluateSelected(0, board, 0, 0, 0), EvaluateStandard(board, 0, 0, 0));

    ClearPluginSlots();
    // a.dll is still in the folder, so this load fills all three slots: 101 comes from slot 2, 102
    // from slot 1 and 103 from slot 0. Kinds outside 0 to 2 are answered by slot 0.
    folder.AddFixture("beta", "b.dll");
    folder.AddFixture("gamma", "c.dll");
    LoadPluginsFrom(folder.Path());
    const struct {
        int kind, expected;
    } cases[] = {{0, 103}, {1, 102}, {2, 101}, {3, 103}, {7, 103}, {-1, 103}};
    for (const auto& c : cases) {
        EXPECT_EQ(EvaluateSelected(c.kind, board, 0, 0, 0), c.expected) << c.kind;
        // The overload without a kind takes it from the settings and must agree with the explicit
        // one.
        theSettings.EvalueateType = c.kind;
        EXPECT_EQ(EvaluateSelected(board, 0, 0, 0), c.expected) << c.kind;
    }
}

}  // namespace

// A thread the program started while no instance lived (a toolkit's worker,
// say) is not taken for one the plug-in left running: instances come and go
// as before.
TEST_F(PluginLoading, ThreadsRunningBeforeAnInstanceAreNotThePlugInsOwn)
{
    PluginFolder folder;
    folder.AddFixture("alpha", "a.dll");
    LoadPluginsFrom(folder.Path());
    ASSERT_TRUE(PluginSlots[2].loaded);
    const CBoard board = Field10x20(kTwoHoles);
    { const FreshPluginInstances first(2); }
    // The worker waits on this promise, which keeps it running through both rounds below.
    std::promise<void> stop;
    std::thread worker([done = stop.get_future()] { done.wait(); });
    // The second round creates instances after the first round's have gone, with the foreign
    // thread still alive.
    for (int game = 0; game < 2; ++game) {
        const FreshPluginInstances instances(2);
        EXPECT_EQ(EvaluateSelected(2, board, 0, 0, 0), 101);
    }
    // Has to come before join, which would otherwise wait forever.
    stop.set_value();
    worker.join();
}
