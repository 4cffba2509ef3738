// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "app/run_modal.h"

// Runs a warning box owned by the active modal widget, or else the active window, so it belongs to
// whatever raised it.
void KravonaMessageBox(const QString& text)
{
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kravona"), text, QMessageBox::Ok, owner);
    RunModal(box);
}
