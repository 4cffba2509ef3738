// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of the game, read back pixel by pixel.
#include <QFontMetrics>
#include <QScreen>
#include <QTest>

#include "app/kravona_view.h"
#include "engine/settings.h"
#include "shell_fixture.h"

namespace {

const QRgb kBackground = qRgb(0, 128, 96);
const QRgb kEmpty = qRgb(0, 128, 128);
const QRgb kFilled = qRgb(128, 255, 128);
const QRgb kFrame = qRgb(200, 200, 200);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);

QString Hex(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

// The first pixel row of each line of text in the area: rows with pixels well
// towards white (text is drawn smoothed, so few pixels are pure white).
QList<int> TextBands(const QImage& img, const QRect& area)
{
    QList<int> starts;
    bool inBand = false;
    int lastWhite = -100;
    for (int y = area.top(); y <= area.bottom() && y < img.height(); ++y) {
        bool white = false;
        for (int x = area.left(); x <= area.right() && x < img.width() && !white; ++x)
            white = qRed(img.pixel(x, y)) > 128 && qBlue(img.pixel(x, y)) > 128;
        // Gaps inside a line of text are shorter than the gaps between lines.
        if (white) {
            if (!inBand && (starts.isEmpty() || y - lastWhite > 6))
                starts << y;
            lastWhite = y;
        }
        inBand = white;
    }
    return starts;
}

}  // namespace

#define PIXEL(img, x, y, colour) QCOMPARE(Hex((img).pixel((x), (y))), Hex(colour))

class ViewTest : public QObject {
    Q_OBJECT
private slots:
    void boardPiecesAndPanel();
    void panelFollowsTheWidth();
    void captureShowsUntilNextPaint();
    void paintedAtTheScreensPixelDensity();
    void tallBoardsGetSmallerCells();
};

void ViewTest::boardPiecesAndPanel()
{
    Shell shell;
    CKravonaDoc& doc = shell.Doc();
    StartGameWithO(doc);  // O at column 3, row 0: cells at columns 4-5, rows 1-2
    doc.board.next = CPiece{3, 0, 0, 0};  // I, rotation 0: mask row 1, columns 0-3
    doc.board.grid[23][0] = 1;            // bottom-left cell
    doc.lineStats.placements[2] = 7;
    const QImage img = shell.app->View()->grab().toImage();
    QCOMPARE(img.size(), QSize(350, 480));

    PIXEL(img, 210, 300, kBackground);  // the gap between board and panel
    PIXEL(img, 345, 470, kBackground);
    PIXEL(img, 100, 300, kEmpty);
    PIXEL(img, 19, 300, kEmpty);  // no grid lines between empty cells
    PIXEL(img, 10, 470, kFilled);
    for (QPoint p : {QPoint(0, 460), QPoint(19, 460), QPoint(0, 479), QPoint(19, 479), QPoint(10, 460)})
        PIXEL(img, p.x(), p.y(), kFrame);
    PIXEL(img, 1, 461, kFilled);

    // The red line on the first row of the playing field, board width only.
    PIXEL(img, 0, 80, kRed);
    PIXEL(img, 199, 80, kRed);
    PIXEL(img, 10, 79, kEmpty);
    PIXEL(img, 10, 81, kEmpty);
    PIXEL(img, 200, 80, kBackground);

    PIXEL(img, 90, 30, kYellow);
    PIXEL(img, 110, 50, kYellow);
    PIXEL(img, 80, 20, kFrame);
    PIXEL(img, 70, 30, kEmpty);
    PIXEL(img, 230, 30, kYellow);  // next piece at (220, 0): mask row 1
    PIXEL(img, 290, 30, kYellow);
    PIXEL(img, 230, 10, kBackground);

    // Chinese glyphs come from a real font, not as boxes.
    QVERIFY(QFontMetrics(shell.app->View()->font()).inFont(QChar(0x603B)));
    // Six lines of white text, starting at y 110, 140, ..., 260 and x 220.
    const int lineHeight = QFontMetrics(shell.app->View()->font()).height();
    const QList<int> bands = TextBands(img, QRect(220, 80, 130, 400));
    QCOMPARE(bands.size(), 6);
    for (int k = 0; k < 6; ++k)
        QVERIFY2(bands[k] >= 110 + 30 * k && bands[k] < 110 + 30 * k + lineHeight / 2,
                 qPrintable(QStringLiteral("line %1 starts at %2").arg(k).arg(bands[k])));
    QVERIFY(TextBands(img, QRect(200, 0, 20, 480)).isEmpty());
}

void ViewTest::panelFollowsTheWidth()
{
    Shell shell;
    // Width 20 moves the panel to x 420; height 4 leaves room for two lines only.
    theSettings.Width = 20;
    theSettings.Height = 4;
    shell.Doc().board.Reset();
    shell.app->Shell().FitWindow();
    const QImage img = shell.app->View()->grab().toImage();
    QCOMPARE(img.size(), QSize(550, 160));
    PIXEL(img, 399, 150, kEmpty);
    PIXEL(img, 410, 150, kBackground);
    QCOMPARE(TextBands(img, QRect(420, 80, 130, 80)).size(), 2);
    QVERIFY(TextBands(img, QRect(400, 0, 20, 160)).isEmpty());
}

void ViewTest::captureShowsUntilNextPaint()
{
    Shell shell;
    std::vector<uint32_t> capture(640 * 480, 0xFF0000FFu);  // blue
    CKravonaView* view = shell.app->View();
    // What the window shows, not a fresh rendering of the view.
    auto onScreen = [view] {
        const QPoint at = view->mapTo(view->window(), QPoint(0, 0));
        return view->screen()->grabWindow(view->window()->winId(), at.x(), at.y(), view->width(), view->height()).toImage();
    };
    view->ShowCapture(capture.data(), 640, 480);
    const QImage first = onScreen();
    PIXEL(first, 10, 300, qRgb(0, 0, 255));
    PIXEL(first, 300, 300, qRgb(0, 0, 255));
    view->update();
    QTRY_COMPARE(Hex(onScreen().pixel(10, 300)), Hex(kEmpty));
}

void ViewTest::paintedAtTheScreensPixelDensity()
{
    // Run once as it is and once under QT_SCALE_FACTOR=2.
    Shell shell;
    CKravonaView* view = shell.app->View();
    shell.Doc().lineStats.placements[1] = 123456789;
    const qreal ratio = view->devicePixelRatioF();
    const QImage img = view->grab().toImage();
    QCOMPARE(img.size(), (view->size() * ratio));
    const int r = qRound(ratio);
    // A cell's one-pixel frame is one logical pixel wide: the bottom-left
    // filled cell's frame, then its fill.
    const int cell = view->CellSize();
    shell.Doc().board.grid[23][0] = 1;
    const QImage cells = view->grab().toImage();
    PIXEL(cells, 0, 23 * cell * r, kFrame);
    PIXEL(cells, r - 1, (23 * cell + cell / 2) * r, kFrame);
    PIXEL(cells, r, (23 * cell + cell / 2) * r, kFilled);
    if (r < 2)
        return;
    // Text drawn at the screen's density has detail finer than a logical
    // pixel: blocks of r x r device pixels that are not one colour. A
    // picture painted at 1x and scaled up has none.
    int fine = 0;
    for (int y = 4 * cell * r; y + r <= img.height(); y += r)
        for (int x = 11 * cell * r; x + r <= img.width(); x += r)
            for (int k = 1; k < r * r; ++k)
                if (img.pixel(x + k % r, y + k / r) != img.pixel(x, y)) {
                    ++fine;
                    break;
                }
    QVERIFY2(fine > 50, qPrintable(QStringLiteral("%1 blocks with detail finer than a logical pixel").arg(fine)));
}

void ViewTest::tallBoardsGetSmallerCells()
{
    Shell shell;
    CKravonaView* view = shell.app->View();
    QWidget* frame = view->window();
    const int screen = view->screen()->availableGeometry().height();
    QCOMPARE(view->CellSize(), 20);
    // Rows enough to overflow any screen these tests run on at 20 px cells:
    // a 20 x 40 board is taller than 800 px.
    theSettings.Width = 20;
    theSettings.Height = 40;
    shell.Doc().board.Reset();
    shell.app->Shell().FitWindow();
    const int cell = view->CellSize();
    QVERIFY2(cell < 20, qPrintable(QString::number(cell)));
    QCOMPARE(view->size(), QSize(20 * cell + 150, 44 * cell));
    QVERIFY(frame->frameGeometry().height() <= screen);
    // The largest cells that fit: one pixel more would not.
    QVERIFY(frame->frameGeometry().height() + 44 > screen);
    // The picture follows: the bottom-left cell's frame and fill, the red line.
    shell.Doc().board.grid[43][0] = 1;
    const QImage img = view->grab().toImage();
    PIXEL(img, 0, 43 * cell, kFrame);
    PIXEL(img, cell / 2, 43 * cell + cell / 2, kFilled);
    PIXEL(img, 10, 4 * cell, kRed);
    PIXEL(img, 20 * cell + cell / 2, 300, kBackground);

    // A board that fits again gets 20 px cells back.
    theSettings.Width = 10;
    theSettings.Height = 20;
    shell.Doc().board.Reset();
    shell.app->Shell().FitWindow();
    QCOMPARE(view->CellSize(), 20);
    QCOMPARE(view->size(), QSize(350, 480));
}

QTEST_MAIN(ViewTest)
#include "view_test.moc"
