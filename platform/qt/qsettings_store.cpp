#include "platform/qt/qsettings_store.h"

namespace krv {

QSettingsProfileStore::QSettingsProfileStore() : settings_(QStringLiteral("Halverd Software"), QStringLiteral("Kravona")) {}

int QSettingsProfileStore::GetProfileInt(const std::string& section, const std::string& name, int defaultValue)
{
    const QString key = QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(name);
    const QVariant v = settings_.value(key);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : defaultValue;
}

bool QSettingsProfileStore::WriteProfileInt(const std::string& section, const std::string& name, int value)
{
    const QString key = QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(name);
    settings_.setValue(key, value);
    return settings_.status() == QSettings::NoError;
}

void QSettingsProfileStore::Sync() { settings_.sync(); }

}  // namespace krv
