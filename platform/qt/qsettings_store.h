#pragma once
#include "platform/profile_store.h"

#include <QSettings>

namespace krv {

// Profile integers under "Halverd Software" / "Kravona": on Linux the file
// ~/.config/Halverd Software/Kravona.conf, on Windows the registry key of the
// same names. The section is the QSettings group.
class QSettingsProfileStore : public ProfileStore {
public:
    QSettingsProfileStore();
    int GetProfileInt(const std::string& section, const std::string& name, int defaultValue) override;
    bool WriteProfileInt(const std::string& section, const std::string& name, int value) override;
    void Sync();

private:
    QSettings settings_;
};

}  // namespace krv
