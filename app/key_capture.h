// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QLineEdit>

// A hot-key control: shows one key and takes the next key typed into it.
// Shift, Ctrl and Alt are not part of what it takes: a key typed with them
// is entered bare. Tab, Enter and Esc keep their dialog meaning.
class KeyCaptureEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyCaptureEdit(QWidget* parent = nullptr);
    // A hot-key value: virtual key in the low byte, modifier flags in the second.
    void SetHotKey(int value);
    int HotKey() const { return value_; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The margin a line edit keeps on each side of its text.
    static constexpr int kTextMargin = 2;
    void FitText();
    int value_ = 0;
};
