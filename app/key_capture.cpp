// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/key_capture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QKeyEvent>

#include "app/key_codes.h"

KeyCaptureEdit::KeyCaptureEdit(QWidget* parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    SetHotKey(0);
}

void KeyCaptureEdit::SetHotKey(int value)
{
    value_ = value & 0xFFFF;
    setText(HotKeyText(value_));
    FitText();
}

void KeyCaptureEdit::FitText()
{
    // The field is as narrow as the dialog's template makes it; a long key
    // name is set smaller rather than scrolled out of sight ("3ackspace").
    QFont f = parentWidget() ? parentWidget()->font() : QApplication::font();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    const int room = contents.width() - 2 * kTextMargin;
    while (f.pointSizeF() > 4 && QFontMetrics(f).horizontalAdvance(text()) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != font())
        setFont(f);
    setCursorPosition(0);
}

void KeyCaptureEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    FitText();
}

void KeyCaptureEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        event->accept();
        return;
    default:
        break;
    }
    const int vk = VirtualKeyOfEvent(*event);
    if (vk != 0)
        SetHotKey(vk);
    event->accept();
}

void KeyCaptureEdit::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

void KeyCaptureEdit::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void KeyCaptureEdit::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }

// A line edit tells the input method it takes text, which lets the compose
// handling swallow dead keys (^ and ¨ of AZERTY): this control takes keys.
QVariant KeyCaptureEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return false;
    return QLineEdit::inputMethodQuery(query);
}
