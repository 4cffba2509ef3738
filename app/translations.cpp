// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

Translations::Language Translations::Choose(const QStringList& uiLanguages)
{
    for (const QString& name : uiLanguages) {
        const QString lang = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (lang == QLatin1String("zh") || lang == QLatin1String("c") || lang == QLatin1String("posix"))
            return kChinese;
        if (lang == QLatin1String("en"))
            return kEnglish;
    }
    // A locale the program has no texts for reads English better than
    // Chinese; no locale at all is the C locale.
    return uiLanguages.isEmpty() ? kChinese : kEnglish;
}

void Translations::Install() { Install(Choose(QLocale().uiLanguages())); }

void Translations::Install(Language language)
{
    Remove();
    language_ = language;
    active_ = language;
    const QString qtPath = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == kEnglish) {
        // English is Qt's own language: only the program's texts change.
        if (own_.load(QStringLiteral(":/i18n/kravona_en.qm")))
            QCoreApplication::installTranslator(&own_);
    } else if (qt_.load(QStringLiteral("qtbase_zh_CN"), qtPath)) {
        QCoreApplication::installTranslator(&qt_);
    }
}

void Translations::Remove()
{
    QCoreApplication::removeTranslator(&own_);
    QCoreApplication::removeTranslator(&qt_);
}
