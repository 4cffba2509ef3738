#pragma once
#include <cstdint>
#include <string>

#include "engine/board.h"
#include "kravona/plugin.h"

// One evaluator kind's plug-in slot. Written only while plug-ins are loaded,
// read-only afterwards.
struct PluginSlot {
    bool loaded;
    char name[1024];
    KravonaEvaluateFn evaluate;
};

// Slot k serves evaluator kind k. All empty until LoadPlugins runs.
extern PluginSlot PluginSlots[3];

// Fills the slots from the folder "PlugIn" beside the running executable.
void LoadPlugins();
// The same from a folder of the caller's choice (the headless tool, tests).
void LoadPluginsFrom(const std::string& folder);
// Loads one library into one slot; true when the slot now holds it.
bool LoadPlugin(PluginSlot& slot, const std::string& path);
// Empties all three slots (modules that loaded stay loaded). For tests.
void ClearPluginSlots();

// The score of a candidate board with evaluator kind `kind`: the plug-in of
// that kind's slot when loaded, else the built-in evaluator. Kinds other than
// 1 and 2 act as kind 0.
int32_t EvaluateSelected(int32_t kind, const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                         int32_t lowestHeight);
// The same with the kind of the setting EvalueateType.
int32_t EvaluateSelected(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);

// A slot's name as UTF-8 text: the bytes as they are when they are valid
// UTF-8, else read as code page 936.
std::string PluginDisplayName(const char* nameBytes);
