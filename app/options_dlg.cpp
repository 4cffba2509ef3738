// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "app/dialog_units.h"
#include "app/message_box.h"

namespace {

// Builds a fixed-size form and moves seven numbers and seven shape flags between public fields and
// controls. The first show copies the fields into the controls, so callers fill them beforehand;
// accepting copies them back and closes only when every number passes. The enum's order ties
// together the edit array, the range table and the pointer list in UpdateData, so a change to one
// must be made in all of them.
enum EditIndex { kHeight, kWidth, kHelperSpeed, kGameSpeed, kKeepHeight, kEmptyPerLine, kShowInterval };

struct Range {
    int low, high;
};
// Both ends are allowed: with {4, 20} for kWidth, 4 and 20 pass and 21 is refused. The labels
// spell out some of these limits separately and must be kept in step.
const Range kRanges[7] = {{4, 40}, {4, 20}, {1, 9}, {1, 9}, {0, 100}, {1, 100}, {0, 99999}};

// Check boxes by piece type O, S, Z, I, L, T, J; the template lists I before Z.
struct ShapeBoxPlace {
    // An untranslated key; the constructor passes it through tr().
    const char* text;
    int x, y;
};
const ShapeBoxPlace kShapeBoxes[7] = {
    {QT_TRANSLATE_NOOP("COptionsDlg", "O形(方块)"), 51, 118}, {QT_TRANSLATE_NOOP("COptionsDlg", "S形"), 51, 129}, {QT_TRANSLATE_NOOP("COptionsDlg", "Z形"), 51, 140}, {QT_TRANSLATE_NOOP("COptionsDlg", "I形(长条)"), 51, 151},
    {QT_TRANSLATE_NOOP("COptionsDlg", "L形"), 129, 118},       {QT_TRANSLATE_NOOP("COptionsDlg", "T形"), 129, 129}, {QT_TRANSLATE_NOOP("COptionsDlg", "J形"), 129, 140},
};

}  // namespace

COptionsDlg::COptionsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("选项"));
    const DialogUnits du(font());
    setFixedSize(du.Size(236, 198));

    // One validator serves all seven edits. It blocks signs and letters but lets through an empty
    // text or a number of any length, so UpdateData still has to check both.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    auto edit = [&](EditIndex index, QRect r) {
        edits_[index] = new QLineEdit(this);
        edits_[index]->setValidator(digits);
        edits_[index]->setGeometry(r);
    };
    auto label = [&](const char* text, Qt::Alignment align, QRect r) {
        auto* l = new QLabel(tr(text), this);
        l->setAlignment(align | Qt::AlignVCenter);
        PlaceLabel(l, r);
    };

    // Template order, which is also the tab order.
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setGeometry(du.Rect(93, 172, 50, 14));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &COptionsDlg::accept);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setGeometry(du.Rect(152, 172, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    edit(kWidth, du.Rect(83, 11, 35, 12));
    label(QT_TR_NOOP("宽度(4-20)"), Qt::AlignRight, du.Rect(30, 11, 46, 13));
    edit(kHeight, du.Rect(185, 11, 35, 12));
    label(QT_TR_NOOP("高度(4-40)"), Qt::AlignRight, du.Rect(133, 11, 46, 13));
    edit(kGameSpeed, du.Rect(84, 26, 35, 12));
    label(QT_TR_NOOP("游戏速度(1-9)"), Qt::AlignRight, du.Rect(13, 26, 62, 13));
    edit(kHelperSpeed, du.Rect(84, 41, 35, 12));
    label(QT_TR_NOOP("自动操作速度(1-9)"), Qt::AlignRight, du.Rect(13, 41, 62, 13));
    auto* group = new QGroupBox(tr("方块形状选择"), this);
    group->setGeometry(du.Rect(34, 106, 168, 58));
    // The check boxes are siblings of the group box, not its children, so the frame goes to the
    // bottom of the stack where it cannot cover them.
    group->lower();
    // Creation order sets the tab order, hence 3 before 2; each box is still stored under its own
    // type.
    for (int type : {0, 1, 3, 2, 4, 5, 6}) {
        shapeBoxes_[type] = new QCheckBox(tr(kShapeBoxes[type].text), this);
        shapeBoxes_[type]->setGeometry(du.Rect(kShapeBoxes[type].x, kShapeBoxes[type].y, 64, 9));
        // Grows a box whose translated text needs more room than the template gives, and never
        // shrinks one.
        shapeBoxes_[type]->resize(std::max(shapeBoxes_[type]->width(), shapeBoxes_[type]->sizeHint().width()),
                                  std::max(shapeBoxes_[type]->height(), shapeBoxes_[type]->sizeHint().height()));
    }
    defaults_ = new QPushButton(tr("缺省值"), this);
    defaults_->setGeometry(du.Rect(34, 172, 50, 14));
    // With auto-default left on, Enter would press this button while it has the focus; now it
    // still goes to OK.
    defaults_->setAutoDefault(false);
    connect(defaults_, &QPushButton::clicked, this, &COptionsDlg::OnDefaults);
    edit(kKeepHeight, du.Rect(84, 56, 35, 12));
    label(QT_TR_NOOP("保持底部行数"), Qt::AlignRight, du.Rect(13, 56, 62, 13));
    edit(kEmptyPerLine, du.Rect(185, 55, 35, 12));
    label(QT_TR_NOOP("每行镂空数"), Qt::AlignRight, du.Rect(129, 55, 49, 13));
    edit(kShowInterval, du.Rect(100, 88, 35, 12));
    label(QT_TR_NOOP("无比快速操作时每隔多少块显示一次（0显示下落过程）"), Qt::AlignHCenter, du.Rect(7, 73, 222, 13));
}

void COptionsDlg::showEvent(QShowEvent* event)
{
    // Only the first show loads the fields; showing the dialog again keeps what was typed.
    if (!initialised_) {
        UpdateData(false);
        initialised_ = true;
        ok_->setFocus();
    }
    QDialog::showEvent(event);
}

bool COptionsDlg::UpdateData(bool saveAndValidate)
{
    // Must follow EditIndex, because the same index picks the edit, the range and the target
    // field.
    int* const fields[7] = {&height, &width, &helperSpeed, &gameSpeed, &keepHeight, &emptyPerLine, &showInterval};
    // The exchange order: the four edits, the seven shapes, the last three edits.
    auto exchangeEdit = [&](int index) {
        QLineEdit* e = edits_[index];
        if (!saveAndValidate) {
            e->setText(QString::number(*fields[index]));
            return true;
        }
        bool ok = false;
        // An empty text and a number too large for int both fail here and get the "not an integer"
        // message.
        const int value = e->text().trimmed().toInt(&ok);
        QString message;
        if (!ok)
            message = tr("请键入一个整数。");
        else if (value < kRanges[index].low || value > kRanges[index].high)
            message = tr("“请填入一个在%1和%2之间的整数。”").arg(kRanges[index].low).arg(kRanges[index].high);
        if (!message.isEmpty()) {
            KravonaMessageBox(message);
            // Done after the box has closed, so the focus lands on the refused edit and typing
            // replaces its text.
            e->setFocus();
            e->selectAll();
            return false;
        }
        *fields[index] = value;
        return true;
    };
    // Saving stops at the first refusal, with earlier fields already stored: height 20 and width
    // 50 store the height, then refuse the width. Results are therefore meaningful only after
    // acceptance.
    for (int index : {kHeight, kWidth, kHelperSpeed, kGameSpeed})
        if (!exchangeEdit(index))
            return false;
    // Shapes cannot be refused. Any nonzero flag loads as checked and is saved as 1.
    for (int type = 0; type < 7; ++type) {
        if (saveAndValidate)
            shapes[type] = shapeBoxes_[type]->isChecked() ? 1 : 0;
        else
            shapeBoxes_[type]->setChecked(shapes[type] != 0);
    }
    for (int index : {kKeepHeight, kEmptyPerLine, kShowInterval})
        if (!exchangeEdit(index))
            return false;
    return true;
}

void COptionsDlg::accept()
{
    if (UpdateData(true))
        QDialog::accept();
}

void COptionsDlg::OnDefaults()
{
    gameSpeed = 5;
    helperSpeed = 5;
    width = 10;
    height = 20;
    keepHeight = 0;
    emptyPerLine = 1;
    showInterval = 1;
    for (int& s : shapes)
        s = 1;
    // The fields already hold the defaults at this point, so a later Cancel does not bring the
    // earlier values back.
    UpdateData(false);
}
