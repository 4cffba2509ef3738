// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

// "关于 Kravona": the icon, the name and the version.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
