// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

class KeyCaptureEdit;
class QPushButton;

// "键盘设定": the seven game keys. The owner fills `keys` before exec() and
// reads them after it; the controls are read back whenever the dialog closes.
class CKeySettingsDlg : public QDialog {
    Q_OBJECT
public:
    // In this order: left, right, down, drop, rotate clockwise,
    // rotate counter-clockwise, arrive at once.
    enum KeyIndex { kLeft, kRight, kDown, kDrop, kRotateC, kRotateCC, kArriveAtOnce, kKeyCount };

    explicit CKeySettingsDlg(QWidget* parent = nullptr);
    int keys[kKeyCount] = {};

    KeyCaptureEdit* Control(KeyIndex index) const { return controls_[index]; }
    QPushButton* DefaultsButton() const { return defaultsButton_; }

    // What is wrong with a set of keys, in words for the user: a key bound
    // to two actions, or one a menu shortcut takes before the game sees it.
    // Empty when nothing is.
    static QString KeyProblem(const int (&values)[kKeyCount]);

    // OK asks first when the keys have a problem.
    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    KeyCaptureEdit* controls_[kKeyCount] = {};
    QPushButton* okButton_ = nullptr;
    QPushButton* defaultsButton_ = nullptr;
    bool initialised_ = false;
};
