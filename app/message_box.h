// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

// The program's message box: caption "Kravona", warning icon, one OK button.
void KravonaMessageBox(const QString& text);
