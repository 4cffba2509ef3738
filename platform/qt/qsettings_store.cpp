// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/qsettings_store.h"

#include <sys/stat.h>

#include <QFile>

namespace krv {

namespace {

const QString kCompany = QString::fromUtf8(kProfileOrganization);
const QString kProgram = QString::fromUtf8(kProfileApplication);

bool IsAbsolute(const QByteArray& path) { return path.startsWith('/'); }

// XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when HOME
// is one; empty when neither is. Qt takes either as given, so an unset HOME
// would put the settings in /.config and a relative one below the working
// folder.
QString ConfigFolder()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (IsAbsolute(xdg))
        return QFile::decodeName(xdg);
    const QByteArray home = qgetenv("HOME");
    return IsAbsolute(home) ? QFile::decodeName(home) + QStringLiteral("/.config") : QString();
}

QString Described(const char* variable)
{
    if (!qEnvironmentVariableIsSet(variable))
        return QString::fromLatin1(variable) + QStringLiteral(" is not set");
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        return QString::fromLatin1(variable) + QStringLiteral(" is empty");
    return QStringLiteral("%1 \"%2\" is not an absolute folder").arg(QString::fromLatin1(variable), value);
}

// Present and something other than a regular file (a FIFO, a folder, a device).
bool ExistsButIsNotRegular(const QString& path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

QString QSettingsProfileStore::FilePath() { return ConfigFolder() + u'/' + kCompany + u'/' + kProgram + QStringLiteral(".conf"); }

QSettingsProfileStore::QSettingsProfileStore()
{
    const QString folder = ConfigFolder();
    if (folder.isEmpty()) {
        noFolder_ = QStringLiteral("no folder for the settings: ") + Described("HOME") + QStringLiteral(", ") +
                    Described("XDG_CONFIG_HOME");
        return;
    }
    // QSettings then finds its files in the folder chosen here, fallbacks included.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    for (const QString& path : {FilePath(), ConfigFolder() + u'/' + kCompany + QStringLiteral(".conf")}) {
        if (ExistsButIsNotRegular(path)) {
            refused_ = path;
            return;
        }
    }
    settings_ = std::make_unique<QSettings>(kCompany, kProgram);
}

int QSettingsProfileStore::GetProfileInt(const std::string& section, const std::string& name, int defaultValue)
{
    if (!settings_)
        return defaultValue;
    const QString key = QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(name);
    const QVariant v = settings_->value(key);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : defaultValue;
}

bool QSettingsProfileStore::WriteProfileInt(const std::string& section, const std::string& name, int value)
{
    if (!settings_)
        return false;
    const QString key = QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(name);
    settings_->setValue(key, value);
    return settings_->status() == QSettings::NoError;
}

bool QSettingsProfileStore::Sync()
{
    if (!settings_)
        return false;
    settings_->sync();
    return settings_->status() != QSettings::AccessError;
}

}  // namespace krv
