#include "app/key_capture.h"

#include <QContextMenuEvent>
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
    const int vk = VirtualKeyFromQt(event->key(), event->modifiers());
    if (vk != 0)
        SetHotKey(vk);
    event->accept();
}

void KeyCaptureEdit::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

void KeyCaptureEdit::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void KeyCaptureEdit::inputMethodEvent(QInputMethodEvent* event) { event->ignore(); }
