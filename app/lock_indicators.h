// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QLabel>

class QStatusBar;

// The status bar's three lock-key panes, "大写", "数字" and "滚动", each
// showing its name while its lock is on. The lock states come from the X
// server; without one the panes stay blank.
class LockIndicators {
public:
    explicit LockIndicators(QStatusBar* bar);
    void Refresh();
    // Sets what the panes show: caps, num, scroll.
    void Show(bool caps, bool num, bool scroll);
    void SetVisible(bool visible);

private:
    QLabel* labels_[3];
};
