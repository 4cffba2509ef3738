#include "app/plugin_texts.h"

#include <cstring>
#include <string>

#include "ai/plugins.h"
#include "app/command_table.h"

namespace {

constexpr std::size_t kToolTipBytes = 79;

bool IsValidUtf8(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8() == QByteArray::fromStdString(s);
}

}  // namespace

int PluginSlotOfCommand(int id)
{
    for (int k = 0; k < kEvaluatorKinds; ++k)
        if (EvaluatorCommand(static_cast<EvaluatorKind>(k)) == id)
            return k;
    return -1;
}

bool GetPluginCommandText(int id, QString& name)
{
    const int slot = PluginSlotOfCommand(id);
    if (slot < 0 || !PluginSlots[slot].loaded)
        return false;
    name = QString::fromStdString(PluginDisplayName(PluginSlots[slot].name));
    return true;
}

QString PluginToolTipText(const char* nameBytes)
{
    const std::string raw(nameBytes, strnlen(nameBytes, sizeof PluginSlot::name));
    if (raw.size() <= kToolTipBytes)
        return QString::fromStdString(PluginDisplayName(raw.c_str()));
    const QString whole = QString::fromStdString(PluginDisplayName(raw.c_str()));
    // Count each character by the bytes it takes in the plug-in's own
    // encoding: UTF-8, or code page 936 with two bytes for every non-ASCII one.
    const bool utf8 = IsValidUtf8(raw);
    QString cut;
    std::size_t bytes = 0;
    for (qsizetype i = 0; i < whole.size();) {
        const qsizetype len = whole.at(i).isHighSurrogate() && i + 1 < whole.size() ? 2 : 1;
        const QString ch = whole.mid(i, len);
        const std::size_t n = utf8 ? static_cast<std::size_t>(ch.toUtf8().size()) : (ch.at(0).unicode() < 0x80 ? 1 : 2);
        if (bytes + n > kToolTipBytes)
            break;
        bytes += n;
        cut += ch;
        i += len;
    }
    return cut;
}
