// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/profile_store.h"

#include <memory>

#include <QSettings>

namespace krv {

// The names the profile is kept under (QSettings' organisation and application).
inline constexpr const char* kProfileOrganization = "Halverd Software";
inline constexpr const char* kProfileApplication = "Kravona";

// Profile integers under kProfileOrganization / kProfileApplication: on Linux the file
// ~/.config/Halverd Software/Kravona.conf ($XDG_CONFIG_HOME in place of
// ~/.config when that is an absolute path), on Windows the registry key of the
// same names. The section is the QSettings group.
class QSettingsProfileStore : public ProfileStore {
public:
    QSettingsProfileStore();
    int GetProfileInt(const std::string& section, const std::string& name, int defaultValue) override;
    bool WriteProfileInt(const std::string& section, const std::string& name, int value) override;
    // Writes what changed; false when it could not be written.
    bool Sync();

    // The program's settings file, as QSettings names it.
    static QString FilePath();
    // A settings file QSettings would read (the program's or the company's)
    // that exists but is not a regular file; empty when there is none. Qt's
    // reader blocks for ever on a FIFO, so then nothing is read or written:
    // every value reads as its default and Sync fails.
    const QString& RefusedFile() const { return refused_; }
    // Why there is no folder to keep the settings in, empty when there is:
    // XDG_CONFIG_HOME and HOME are unset, empty or relative. Then, too, every
    // value reads as its default, and nothing is written.
    const QString& NoFolder() const { return noFolder_; }
    // The settings behind the store, for values that are not integers; null
    // when RefusedFile or NoFolder is set.
    QSettings* Settings() { return settings_.get(); }

private:
    QString noFolder_;
    QString refused_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace krv
