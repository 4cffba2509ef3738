// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/position_command.h"

#include <filesystem>
#include <vector>

#include "ai/plugins.h"
#include "engine/board_text.h"

namespace {

// One word for a POSIX shell, whatever it holds.
std::string Quoted(const std::string& text)
{
    // Within single quotes a shell takes every character literally except the quote itself. Each
    // quote therefore closes the word, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

std::string PlanCommandLine(const CBoard& board, const Settings& rules, const std::string& pluginFolder,
                            const std::string& weightsFile)
{
    const Settings saved = theSettings;
    // PlayingFieldRows takes the width from theSettings and not from an argument, so `rules`
    // stands in for the call and the saved settings return right after it.
    theSettings = rules;  // the field's width
    const std::vector<std::string> rows = PlayingFieldRows(board);
    theSettings = saved;
    // The shell's printf reuses its format for each further argument, so one format puts every row
    // on a line of its own. Rows hold only '#' and '.', so plain quotes are enough.
    std::string line = "printf '%s\\n'";
    for (const std::string& row : rows)
        line += " '" + row + "'";
    line += " | kravona-cli plan --current ";
    line += kPieceLetters[board.current.type];
    line += " --next ";
    line += kPieceLetters[board.next.type];
    line += " --rotation " + std::to_string(board.current.rotation) + " --column " +
            std::to_string(board.current.column) + " --row " + std::to_string(board.current.row);
    // A weights file takes the place of both the evaluator kind and the plug-in folder.
    if (!weightsFile.empty()) {
        line += " --linear " + Quoted(weightsFile);
    } else {
        line += " --evaluator " + std::to_string(static_cast<int>(EvaluatorKindOf(rules.EvalueateType)));
        if (!pluginFolder.empty())
            line += " --plugins " + Quoted(pluginFolder);
    }
    std::string disabled;
    for (int t = 0; t < kPieceTypeCount; ++t)
        if (rules.ShapeDisable[t])
            disabled += kPieceLetters[t];
    if (!disabled.empty())
        line += " --disable " + disabled;
    return line;
}

std::string LoadedPluginFolder()
{
    // The first loaded slot with a path decides; later slots are not compared with it.
    for (const PluginSlot& slot : PluginSlots)
        if (slot.loaded && slot.path[0] != '\0')
            return std::filesystem::path(slot.path).parent_path().string();
    return {};
}
