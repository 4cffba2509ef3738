// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/progress_dlg.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "app/dialog_units.h"
#include "engine/settings.h"

namespace {

QMainWindow* MainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w))
            return m;
    return nullptr;
}

}  // namespace

// The dialog has no parent: a child window would be disabled with its owner.
CProgressDlg::CProgressDlg(QWidget* owner) : QDialog(nullptr), owner_(owner)
{
    setWindowTitle(tr("正在自动操作"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const DialogUnits du(font());
    setFixedSize(du.Size(82, 28));
    abort_ = new QPushButton(tr("中止"), this);
    abort_->setGeometry(du.Rect(7, 7, 68, 14));
    abort_->setDefault(true);
    connect(abort_, &QPushButton::clicked, this, [this] { abortRequested_ = true; });
}

CProgressDlg::~CProgressDlg()
{
    if (filtering_)
        qApp->removeEventFilter(this);
    // The owner is enabled again before the dialog goes.
    if (ownerDisabled_ && owner_) {
        owner_->setEnabled(true);
        owner_->activateWindow();
    }
    ownerDisabled_ = false;
}

bool CProgressDlg::CreateModeless()
{
    if (!owner_)
        owner_ = MainWindow();
    if (owner_ && owner_->isEnabled()) {
        owner_->setEnabled(false);
        ownerDisabled_ = true;
    }
    if (owner_) {
        // Just left of the owner's client area, near its top.
        const DialogUnits du(font());
        const QRect offset = du.Rect(-90, 1, 0, 0);
        QPoint at = owner_->mapToGlobal(QPoint(0, 0)) + offset.topLeft();
        // Kept on the screen: the abort button must stay within reach.
        if (QScreen* screen = owner_->screen()) {
            const QRect area = screen->availableGeometry();
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
            at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
        }
        move(at);
        winId();
        if (windowHandle() && owner_->windowHandle())
            windowHandle()->setTransientParent(owner_->windowHandle());
    }
    qApp->installEventFilter(this);
    filtering_ = true;
    show();
    raise();
    activateWindow();
    abort_->setFocus();
    return true;
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    abortRequested_ = true;
}

bool CProgressDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets only: the window object sees the same key press first.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        int& speed = theSettings.SpeedIndex;
        const int before = speed;
        if (key->key() == Qt::Key_Z && speed > 0)
            --speed;
        else if (key->key() == Qt::Key_X && speed < 8)
            ++speed;
        if (speed != before) {
            if (auto* main = MainWindow())
                main->statusBar()->showMessage(tr("神秘的信息种类1: %1\n").arg(speed));
            return true;  // the key is used up
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CProgressDlg::ProcessPendingMessages()
{
    // Until nothing is left; the bound only guards against a source that
    // never runs dry.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int rounds = 0; rounds < 1000; ++rounds)
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents))
            break;
}

bool CProgressDlg::PollAbort()
{
    ProcessPendingMessages();
    const bool asked = abortRequested_;
    abortRequested_ = false;
    return asked;
}
