// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
class QDialog;

// Runs a dialog modally, then hands the keyboard back to the window it came
// from; without a window manager (a bare X server) nobody else would.
int RunModal(QDialog& dialog);
