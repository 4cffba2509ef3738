// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>
#include <QPointer>

#include "engine/doc_host.h"

class QPushButton;

// "正在自动操作": the modeless abort dialog of the blocking loops. While it
// exists the main window is disabled; its button, Enter, Esc and the close
// box all ask for an abort and none of them closes it. Its event pump lets
// Z and X change SpeedIndex.
class CProgressDlg : public QDialog, public IProgressDialog {
    Q_OBJECT
public:
    // The owner is the window to disable; null means the application's main window.
    explicit CProgressDlg(QWidget* owner = nullptr);
    ~CProgressDlg() override;

    bool CreateModeless() override;
    bool PollAbort() override;
    // Handles every pending event, then returns.
    void ProcessPendingMessages();

    QPushButton* AbortButton() const { return abort_; }

    void accept() override {}
    void reject() override { abortRequested_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> owner_;
    QPushButton* abort_ = nullptr;
    bool abortRequested_ = false;
    bool ownerDisabled_ = false;
    bool filtering_ = false;
};
