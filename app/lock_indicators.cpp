// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lock_indicators.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStatusBar>

#include <X11/XKBlib.h>

namespace {

// Polls the X server's lock indicators and shows them in three status bar panes. Refresh finds the
// display, reads each indicator's state and passes the results to Show, which sets the texts.
// Names, atoms, states and labels share one index order: caps, num, scroll.
const char* const kNames[3] = {QT_TRANSLATE_NOOP("LockIndicators", "大写"), QT_TRANSLATE_NOOP("LockIndicators", "数字"),
                               QT_TRANSLATE_NOOP("LockIndicators", "滚动")};
const char* const kIndicators[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};

Display* XDisplay()
{
    // Null before the application object exists or on a platform other than X11; Refresh then
    // leaves the panes as they are.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

LockIndicators::LockIndicators(QStatusBar* bar)
{
    for (int i = 0; i < 3; ++i) {
        labels_[i] = new QLabel(bar);
        labels_[i]->setAlignment(Qt::AlignCenter);
        labels_[i]->setFrameShape(QFrame::Panel);
        labels_[i]->setFrameShadow(QFrame::Sunken);
        // Room for the translated name even while the pane is blank, so toggling a lock does not
        // shift its neighbours.
        labels_[i]->setMinimumWidth(labels_[i]->fontMetrics().horizontalAdvance(QCoreApplication::translate("LockIndicators", kNames[i])) + 8);
        bar->addPermanentWidget(labels_[i]);
    }
}

void LockIndicators::Show(bool caps, bool num, bool scroll)
{
    const bool on[3] = {caps, num, scroll};
    for (int i = 0; i < 3; ++i) {
        const QString text = on[i] ? QCoreApplication::translate("LockIndicators", kNames[i]) : QString();
        if (labels_[i]->text() != text)
            labels_[i]->setText(text);
    }
}

void LockIndicators::SetVisible(bool visible)
{
    for (QLabel* l : labels_)
        l->setVisible(visible);
}

void LockIndicators::Refresh()
{
    Display* dpy = XDisplay();
    if (!dpy)
        return;
    static Display* atomsOf = nullptr;
    static Atom atoms[3];
    // Refresh runs on every view tick, so the atoms are looked up once per display connection.
    if (atomsOf != dpy) {
        for (int i = 0; i < 3; ++i)
            atoms[i] = XInternAtom(dpy, kIndicators[i], True);
        atomsOf = dpy;
    }
    bool on[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        Bool state = False;
        // An indicator without an atom, or one the query does not find, counts as off.
        if (atoms[i] != 0 && XkbGetNamedIndicator(dpy, atoms[i], nullptr, &state, nullptr, nullptr))
            on[i] = state;
    }
    Show(on[0], on[1], on[2]);
}
