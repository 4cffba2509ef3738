// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QStringList>
#include <QTranslator>

// The language the program speaks: Chinese, its own, for Chinese locales and
// the C and POSIX locales, English for every other. Qt's own dialogs follow
// the same choice.
class Translations {
public:
    enum Language { kChinese, kEnglish };
    // The first of the user's languages that the program has, C and POSIX
    // counting as Chinese; English when it has none of them.
    static Language Choose(const QStringList& uiLanguages);

    // Loads and installs the translators for the user's locale; a QCoreApplication must exist.
    void Install();
    void Install(Language language);
    Language Current() const { return language_; }
    // The language last installed by any instance: the one the UI speaks.
    static Language Active() { return active_; }

private:
    void Remove();
    QTranslator own_;
    QTranslator qt_;
    Language language_ = kChinese;
    static inline Language active_ = kChinese;
};
