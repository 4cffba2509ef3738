// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_doc_host.h"

#include <chrono>
#include <thread>

#include <QString>

#include "app/message_box.h"
#include "app/progress_dlg.h"
#include "engine/settings.h"
#include "platform/qt/qsettings_store.h"

// Serves the document's requests for dialogs, pauses and stored integers; both dialog paths run
// the optional hook first.
std::unique_ptr<IProgressDialog> QtDocHost::CreateProgressDialog()
{
    if (beforeDialog)
        beforeDialog();
    // No owner is passed, so CreateModeless looks up the main window itself.
    return std::make_unique<CProgressDlg>();
}

// Holds the thread without processing events, as the steps it separates expect.
void QtDocHost::Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void QtDocHost::MessageBox(const std::string& text)
{
    // Calling an empty std::function would throw, so an unset hook is skipped.
    if (beforeDialog)
        beforeDialog();
    KravonaMessageBox(QString::fromStdString(text));
}

int QtDocHost::GetProfileInt(const std::string& name, int defaultValue)
{
    krv::QSettingsProfileStore store;
    return store.GetProfileInt(kSettingsSection, name, defaultValue);
}
