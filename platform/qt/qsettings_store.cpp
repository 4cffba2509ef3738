#include "platform/qt/qsettings_store.h"

#include <sys/stat.h>

#include <QFile>
#include <QStandardPaths>

namespace krv {

namespace {

const QString kCompany = QString::fromUtf8(kProfileOrganization);
const QString kProgram = QString::fromUtf8(kProfileApplication);

QString ConfigFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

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
