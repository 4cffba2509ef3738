// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialog_units.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>

// Converts dialog-template units to pixels with the metrics of one font, taken once at
// construction, and widens labels whose text outgrows its template rectangle.
DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The mean width of the 52 letters, rounded: a sample 546 pixels wide gives 21, then (21 + 1)
    // / 2 = 11.
    const int average = (fm.horizontalAdvance(sample) / 26 + 1) / 2;
    baseX_ = std::max(average, (fm.horizontalAdvance(QStringLiteral("中")) + 1) / 2);
    baseY_ = fm.height();
}

QRect DialogUnits::Rect(int x, int y, int w, int h) const
{
    return QRect(x * baseX_ / 4, y * baseY_ / 8, w * baseX_ / 4, h * baseY_ / 8);
}

QSize DialogUnits::Size(int w, int h) const { return QSize(w * baseX_ / 4, h * baseY_ / 8); }

void PlaceLabel(QLabel* label, const QRect& rect)
{
    QRect r = rect;
    const int need = label->sizeHint().width();
    if (need > r.width()) {
        // The aligned edge stays in place; a centred label 5 pixels short grows 2 to the left and
        // 3 to the right.
        const int extra = need - r.width();
        const Qt::Alignment a = label->alignment();
        if (a & Qt::AlignRight)
            r.adjust(-extra, 0, 0, 0);
        else if (a & Qt::AlignHCenter)
            r.adjust(-extra / 2, 0, extra - extra / 2, 0);
        else
            r.adjust(0, 0, extra, 0);
    }
    label->setGeometry(r);
}
