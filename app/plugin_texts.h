#pragma once
#include <QString>

// The evaluator commands whose texts a loaded plug-in replaces: slot 0 is
// 32781 (F9), slot 1 32782 (F10), slot 2 32784 (F11). -1 for other commands.
int PluginSlotOfCommand(int id);

// True, with the display name of the slot, when the id is one of the three
// evaluator commands and its slot holds a plug-in.
bool GetPluginCommandText(int id, QString& name);

// A name as the narrow tool-tip holds it: at most 79 bytes of the name as the
// plug-in gave it, cut at a character boundary.
QString PluginToolTipText(const char* nameBytes);
