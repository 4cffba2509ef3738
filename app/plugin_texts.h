// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// The evaluator commands whose texts a loaded plug-in replaces: slot 0 is
// 32781 (F9), slot 1 32782 (F10), slot 2 32784 (F11). -1 for other commands.
int PluginSlotOfCommand(int id);

// True, with the display name of the slot, when the id is one of the three
// evaluator commands and its slot holds a plug-in.
bool GetPluginCommandText(int id, QString& name);

struct PluginSlot;
// A plug-in's name in the UI language. The names of our own plug-ins (the
// samples and the linear plug-in with its suffixes) are translated; in
// English any other plug-in's name, which is in one language only, shows its
// file name beside it. The Chinese UI shows other names as they were given.
QString PluginUiName(const PluginSlot& slot);
// The tool-tip of a slot's plug-in: an own plug-in's translated name, else
// the name cut as PluginToolTipText cuts it.
QString PluginUiToolTip(const PluginSlot& slot);

// A name as the narrow tool-tip holds it: at most 79 bytes of the name as the
// plug-in gave it, cut at a character boundary.
QString PluginToolTipText(const char* nameBytes);
