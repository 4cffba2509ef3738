// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolbar_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

// The sixteen-colour palette the images keep to.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kYellow(255, 255, 0);
const QColor kOlive(128, 128, 0);
const QColor kGreen(0, 128, 0);
const QColor kLime(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kCyan(0, 255, 255);
const QColor kPurple(128, 0, 128);

// The top edge is cut from (10, 0) to (13, 3), and the two lines drawn last close the cut into a
// triangle, the turned-down corner.
void Page(QPainter& p)
{
    const QPolygon outline({{3, 0}, {10, 0}, {13, 3}, {13, 14}, {3, 14}});
    p.setPen(kBlack);
    p.setBrush(kWhite);
    p.drawPolygon(outline);
    p.drawLine(10, 0, 10, 3);
    p.drawLine(10, 3, 13, 3);
}

void Bulb(QPainter& p)
{
    p.setPen(kBlack);
    p.setBrush(kYellow);
    p.drawEllipse(3, 0, 9, 9);
    p.setPen(kWhite);
    p.drawPoint(6, 3);
    p.drawPoint(5, 4);
    p.setPen(kBlack);
    p.setBrush(kSilver);
    // With a one-pixel pen, drawRect covers one pixel more than its width and height: x 5 to 10, y
    // 9 to 13. Row 14, the image's last, stays free for the tip.
    p.drawRect(5, 9, 5, 4);
    p.drawLine(6, 11, 9, 11);
    p.drawLine(7, 14, 8, 14);
}

void Hand(QPainter& p)
{
    // A fist with the index finger pointing to the right.
    p.setPen(kBlack);
    p.setBrush(kWhite);
    p.drawRect(1, 6, 4, 6);           // cuff
    p.drawRect(5, 5, 5, 8);           // palm
    p.drawRect(10, 5, 5, 2);          // index finger
    p.drawLine(6, 9, 9, 9);           // folded fingers
    p.drawLine(6, 11, 9, 11);
    // The cuff's outline covers x 1 to 5 and y 6 to 12, so this fill takes just the pixels inside
    // it.
    p.fillRect(2, 7, 3, 5, kBlue);
}

void Smiley(QPainter& p)
{
    p.setPen(kBlack);
    p.setBrush(kYellow);
    p.drawEllipse(1, 0, 13, 13);
    p.fillRect(5, 4, 2, 2, kBlack);
    p.fillRect(9, 4, 2, 2, kBlack);
    // Arc angles are sixteenths of a degree, counter-clockwise from three o'clock: 200 to 340
    // degrees passes the bottom at 270, hence a smile.
    p.drawArc(4, 4, 8, 6, 200 * 16, 140 * 16);
}

void Drop(QPainter& p, int x, int y)
{
    QPainterPath path;
    path.moveTo(x + 3, y);
    path.lineTo(x + 6, y + 5);
    // The negative sweep runs clockwise from the right end of the box through its bottom to the
    // left end; closing the path then leads back up to the tip.
    path.arcTo(x, y + 3, 6, 5, 0, -180);
    path.closeSubpath();
    p.setPen(kGreen);
    p.setBrush(kLime);
    p.drawPath(path);
}

void Drops(QPainter& p)
{
    Drop(p, 1, 2);
    Drop(p, 8, 6);
}

// Digits as strokes on a 7 x 11 grid, thick and blue.
void Digit(QPainter& p, int digit)
{
    QPen pen(kBlue, 2);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (digit) {
    case 1:
        p.drawPolyline(QPolygon({{6, 3}, {8, 1}, {8, 12}}));
        p.drawLine(6, 12, 10, 12);
        break;
    case 2:
        p.drawPolyline(QPolygon({{4, 2}, {5, 1}, {10, 1}, {11, 2}, {11, 5}, {4, 12}, {11, 12}}));
        break;
    // Every digit other than 1 and 2 is drawn as a 3.
    default:
        p.drawPolyline(QPolygon({{4, 1}, {11, 1}, {11, 6}, {6, 6}}));
        p.drawPolyline(QPolygon({{11, 6}, {11, 12}, {4, 12}}));
        break;
    }
}

void Question(QPainter& p)
{
    QPen outline(kOlive, 4);
    outline.setCapStyle(Qt::SquareCap);
    const QPolygon hook({{4, 3}, {5, 1}, {10, 1}, {11, 3}, {11, 5}, {8, 7}, {8, 9}});
    p.setPen(outline);
    // The same stroke is drawn twice, 4 wide and then 2 wide, so that an olive rim of one pixel
    // remains on either side of the yellow.
    p.drawPolyline(hook);
    QPen fill(kYellow, 2);
    fill.setCapStyle(Qt::SquareCap);
    p.setPen(fill);
    p.drawPolyline(hook);
    p.fillRect(6, 11, 4, 4, kOlive);
    p.fillRect(7, 12, 2, 2, kYellow);
}

}  // namespace

QImage ToolbarImage(int index)
{
    QImage image(16, 15, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the drawings cover only part of it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    switch (index) {
    case 0: Page(p); break;
    case 1: Bulb(p); break;
    case 2: Hand(p); break;
    case 3: Smiley(p); break;
    case 4: Drops(p); break;
    case 5: Digit(p, 1); break;
    case 6: Digit(p, 2); break;
    case 7: Digit(p, 3); break;
    // Index 8 and any index out of range, negative ones included, give the question mark.
    default: Question(p); break;
    }
    return image;
}
