#include "app/key_settings_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/dialog_units.h"
#include "app/key_capture.h"

CKeySettingsDlg::CKeySettingsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("键盘设定"));
    const DialogUnits du(font());
    setFixedSize(du.Size(200, 155));

    // Template order, which is also the tab order.
    auto* ok = okButton_ = new QPushButton(tr("OK"), this);
    ok->setGeometry(du.Rect(50, 125, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setGeometry(du.Rect(108, 125, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto control = [&](KeyIndex index, QRect r) {
        controls_[index] = new KeyCaptureEdit(this);
        controls_[index]->setGeometry(r);
    };
    control(kLeft, du.Rect(54, 11, 37, 12));
    control(kRotateC, du.Rect(109, 68, 37, 12));
    control(kDown, du.Rect(79, 29, 37, 12));
    control(kRight, du.Rect(104, 11, 37, 12));
    control(kRotateCC, du.Rect(60, 69, 37, 12));
    control(kDrop, du.Rect(79, 45, 37, 12));

    auto label = [&](const char* text, Qt::Alignment align, QRect r) {
        auto* l = new QLabel(tr(text), this);
        l->setAlignment(align | Qt::AlignVCenter);
        PlaceLabel(l, r);
    };
    label(QT_TR_NOOP("左"), Qt::AlignRight, du.Rect(11, 13, 34, 10));
    label(QT_TR_NOOP("下"), Qt::AlignRight, du.Rect(35, 31, 34, 10));
    label(QT_TR_NOOP("下落到底"), Qt::AlignRight, du.Rect(26, 47, 46, 10));
    label(QT_TR_NOOP("逆时针转"), Qt::AlignRight, du.Rect(13, 71, 40, 10));
    label(QT_TR_NOOP("顺时针转"), Qt::AlignLeft, du.Rect(150, 70, 40, 10));
    label(QT_TR_NOOP("右"), Qt::AlignLeft, du.Rect(147, 13, 40, 10));
    control(kArriveAtOnce, du.Rect(79, 104, 37, 12));
    label(QT_TR_NOOP("自动操作时立刻到位"), Qt::AlignHCenter, du.Rect(30, 89, 140, 10));
}

void CKeySettingsDlg::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        for (int i = 0; i < kKeyCount; ++i)
            controls_[i]->SetHotKey(keys[i]);
        initialised_ = true;
        // The first tab stop takes the focus: the OK button.
        okButton_->setFocus();
    }
    QDialog::showEvent(event);
}

void CKeySettingsDlg::done(int result)
{
    // Read back on every way out; the owner decides whether to keep them.
    for (int i = 0; i < kKeyCount; ++i)
        keys[i] = controls_[i]->HotKey();
    QDialog::done(result);
}
