// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <vector>

#include <QKeySequence>
#include <QString>

#include "app/commands.h"
#include "document/kravona_doc.h"
#include "engine/settings.h"

class CKravonaApp;

// The shell's resources: what each command says, where it appears, and the
// accelerator keys, all in the order the program shows them.

// The texts are the program's own Chinese; the shell shows them through
// Qt's translation (context "Command").
struct CommandText {
    int id;
    const char* menuText;  // with its mnemonic and, after a tab, its key; null for the evaluators
    const char* prompt;    // status-bar prompt
    const char* tip;       // tool-tip; null for commands without a button
};
const CommandText* FindCommandText(int id);

// The command that selects an evaluator kind, and its menu text for an
// evaluator of that name (with its function key, F9 to F11).
int EvaluatorCommand(EvaluatorKind kind);
QString EvaluatorCommandText(EvaluatorKind kind, const QString& name);

// 0 stands for a separator.
struct MenuPopup {
    const char* title;
    std::vector<int> items;
};
const std::vector<MenuPopup>& MenuLayout();
const std::vector<int>& ToolbarLayout();  // command ids in button order, 0 a separator

struct Accelerator {
    QKeySequence key;
    int id;
};
const std::vector<Accelerator>& AcceleratorTable();

// A command's handler and its update handler; a command without an update
// handler is always enabled. Ids without an entry have no handler: their
// keys do nothing.
struct Command {
    int id;
    std::function<void()> handler;
    std::function<void(CCmdUI&)> update;
};
std::vector<Command> BuildCommandTable(CKravonaApp& app);
