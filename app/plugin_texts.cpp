// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plugin_texts.h"

#include <cstring>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QFileInfo>

#include "ai/plugins.h"
#include "app/command_table.h"
#include "app/translations.h"

namespace {

constexpr std::size_t kToolTipBytes = 79;

// The names our own plug-ins give, as the Chinese UI shows them.
const char* const kSampleNames[] = {
    QT_TRANSLATE_NOOP("PluginNames", "能消就消"),
    QT_TRANSLATE_NOOP("PluginNames", "严密填充"),
    QT_TRANSLATE_NOOP("PluginNames", "随时保持最低"),
};
const char* const kLinearName = QT_TRANSLATE_NOOP("PluginNames", "线性评估");
// The linear plug-in's suffixes, which it gives in English, and their texts.
const struct {
    const char* given;
    const char* text;
} kLinearSuffixes[] = {
    {" (no weights)", QT_TRANSLATE_NOOP("PluginNames", "(无权重)")},
    {" (bad weights)", QT_TRANSLATE_NOOP("PluginNames", "(权重有误)")},
};

QString Tr(const char* text) { return QCoreApplication::translate("PluginNames", text); }

// The UI's text for a name one of our plug-ins gives; nothing for others.
// The linear plug-in gives "线性评估", then " <stem>" when its file is not
// Linear.dll, then a suffix when its weights are missing or bad.
std::optional<QString> OwnPluginName(const QString& given)
{
    for (const char* name : kSampleNames)
        if (given == QString::fromUtf8(name))
            return Tr(name);
    const QString linear = QString::fromUtf8(kLinearName);
    if (!given.startsWith(linear))
        return std::nullopt;
    QString rest = given.mid(linear.size());
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(' ')))
        return std::nullopt;
    QString suffix;
    for (const auto& s : kLinearSuffixes)
        if (rest.endsWith(QString::fromUtf8(s.given))) {
            rest.chop(QString::fromUtf8(s.given).size());
            suffix = QLatin1Char(' ') + Tr(s.text);
        }
    return Tr(kLinearName) + rest + suffix;
}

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
    name = PluginUiName(PluginSlots[slot]);
    return true;
}

QString PluginUiName(const PluginSlot& slot)
{
    const QString given = QString::fromStdString(PluginDisplayName(slot.name));
    if (const auto own = OwnPluginName(given))
        return *own;
    if (Translations::Active() == Translations::kChinese || !slot.path[0])
        return given;
    return QStringLiteral("%1 (%2)").arg(given, QFileInfo(QString::fromLocal8Bit(slot.path)).fileName());
}

QString PluginUiToolTip(const PluginSlot& slot)
{
    if (const auto own = OwnPluginName(QString::fromStdString(PluginDisplayName(slot.name))))
        return *own;
    return PluginToolTipText(slot.name);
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
