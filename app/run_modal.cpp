// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_modal.h"

#include <QDialog>
#include <QPointer>

// Runs the dialog, then reactivates its parent's top-level window, held through a QPointer in case
// it is destroyed meanwhile.
int RunModal(QDialog& dialog)
{
    QPointer<QWidget> owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const int result = dialog.exec();
    if (owner && owner->isVisible())
        owner->activateWindow();
    return result;
}
