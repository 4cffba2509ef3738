#pragma once
#include <QStringList>
#include <QTranslator>

// The language the program speaks: Chinese, its own, unless the user's
// preferred languages ask for English first. Qt's own dialogs follow the
// same choice.
class Translations {
public:
    enum Language { kChinese, kEnglish };
    // The first of the user's languages that the program has; C, POSIX and
    // languages it does not have leave it Chinese.
    static Language Choose(const QStringList& uiLanguages);

    // Loads and installs the translators for the user's locale; a QCoreApplication must exist.
    void Install();
    void Install(Language language);
    Language Current() const { return language_; }

private:
    void Remove();
    QTranslator own_;
    QTranslator qt_;
    Language language_ = kChinese;
};
