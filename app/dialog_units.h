// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QRect>

class QFont;
class QLabel;
class QWidget;

// Dialog templates give positions in dialog units: a quarter of the font's
// average character width across, an eighth of its height down. The width
// unit is never below half a Chinese character, as with a Chinese system font.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    QRect Rect(int x, int y, int w, int h) const;
    QSize Size(int w, int h) const;

private:
    int baseX_;
    int baseY_;
};

// Places a label in its template rectangle, widened about its alignment when
// the text would not fit, so that no text is cut.
void PlaceLabel(QLabel* label, const QRect& rect);
