#include "ai/plugins.h"

#include <cstring>

#include "ai/evaluator.h"
#include "engine/settings.h"
#include "platform/module_loader.h"

PluginSlot PluginSlots[3] = {};

namespace {

constexpr size_t kNameCapacity = sizeof(PluginSlot{}.name);

// The text's length when it fits the slot's name field with its terminator.
bool NameFits(const char* text, size_t& length)
{
    if (!text)
        return false;
    length = strnlen(text, kNameCapacity);
    return length < kNameCapacity;
}

}  // namespace

bool LoadPlugin(PluginSlot& slot, const std::string& path)
{
    slot.loaded = false;
    void* module = krv::OpenModule(path);
    if (!module)
        return false;
    auto getName = reinterpret_cast<KravonaGetNameFn>(krv::ModuleSymbol(module, "GetName"));
    auto evaluate = reinterpret_cast<KravonaEvaluateFn>(krv::ModuleSymbol(module, "Evaluate"));
    size_t length = 0;
    if (!getName || !evaluate || !NameFits(getName(), length)) {
        krv::CloseModule(module);
        return false;
    }
    // The copy comes from a second call; it is measured again so that a
    // plug-in that changes its answer cannot overrun the field.
    const char* name = getName();
    if (!NameFits(name, length)) {
        krv::CloseModule(module);
        return false;
    }
    std::memcpy(slot.name, name, length + 1);
    slot.evaluate = evaluate;
    slot.loaded = true;
    return true;
}

void LoadPluginsFrom(const std::string& folder)
{
    int k = 2;
    for (const std::string& path : krv::FindDllFiles(folder)) {
        if (k < 0)
            break;
        if (LoadPlugin(PluginSlots[k], path))
            --k;
    }
}

void LoadPlugins() { LoadPluginsFrom(krv::ExecutableDirectory() + "PlugIn"); }

void ClearPluginSlots()
{
    for (PluginSlot& slot : PluginSlots)
        slot = PluginSlot{};
}

int32_t EvaluateSelected(int32_t kind, const CBoard& board, int32_t firstCleared, int32_t secondCleared,
                         int32_t lowestHeight)
{
    BuiltinEvaluator builtin = EvaluateStandard;
    if (kind == 1)
        builtin = EvaluateOrvane;
    else if (kind == 2)
        builtin = EvaluateOrvaneAttack;
    else
        kind = 0;
    const PluginSlot& slot = PluginSlots[kind];
    if (slot.loaded)
        return slot.evaluate(&board.grid[kSpawnRows][0], theSettings.Width, theSettings.Height, firstCleared,
                             secondCleared, lowestHeight);
    return builtin(board, firstCleared, secondCleared, lowestHeight);
}

int32_t EvaluateSelected(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    return EvaluateSelected(theSettings.EvalueateType, board, firstCleared, secondCleared, lowestHeight);
}
