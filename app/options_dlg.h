// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "选项": board size, speeds as shown (10 - stored), shapes, garbage and
// bottom-row rules, and the display interval of the extremely fast mode.
// The values are copied into the controls when the dialog first shows and
// back, validated field by field, when it is accepted.
class COptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDlg(QWidget* parent = nullptr);

    int height = 0;
    int width = 0;
    int helperSpeed = 0;  // as shown
    int gameSpeed = 0;    // as shown
    int shapes[7] = {};   // 1 when the shape may appear, in piece type order
    int keepHeight = 0;
    int emptyPerLine = 0;
    int showInterval = 0;

    // The edits in exchange order: height, width, automatic-play speed, game
    // speed, bottom rows, holes per row, display interval.
    QLineEdit* Edit(int index) const { return edits_[index]; }
    QCheckBox* ShapeBox(int type) const { return shapeBoxes_[type]; }
    QPushButton* DefaultsButton() const { return defaults_; }

    void accept() override;
    void OnDefaults();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Controls from values, or values from controls with validation; false
    // when a field was refused (its message shown, the focus on it).
    bool UpdateData(bool saveAndValidate);

    QLineEdit* edits_[7] = {};
    QCheckBox* shapeBoxes_[7] = {};
    QPushButton* ok_ = nullptr;
    QPushButton* defaults_ = nullptr;
    bool initialised_ = false;
};
