// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/kravona_view.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>

#include "app/command_table.h"
#include "app/game_painter.h"
#include "app/key_codes.h"
#include "app/main_frame.h"
#include "document/kravona_doc.h"

CKravonaView::CKravonaView(CKravonaDoc& doc, KeyBindings& keys, QWidget* parent)
    : QWidget(parent), doc_(doc), shell_(doc, keys, *this), cell_(kCellSize)
{
    // Every paint covers the whole client area, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    doc_.AddView(this);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &CKravonaView::OnTimer);
    timer_.start(40);
}

CKravonaView::~CKravonaView() { doc_.RemoveView(this); }

void CKravonaView::OnUpdate() { update(); }

void CKravonaView::PaintNow() { repaint(); }

void CKravonaView::SetOutlines(const CandidatesModel::Cells& cells)
{
    outlines_ = cells;
    update();
}

void CKravonaView::ShowCapture(const uint32_t* pixels, int width, int height)
{
    capture_ = QImage(reinterpret_cast<const uchar*>(pixels), width, height, width * 4, QImage::Format_RGB32).copy();
    repaint();
}

void CKravonaView::OnInitialUpdate()
{
    update();
    shell_.FitWindow();
}

void CKravonaView::FitFrameToClient(int cx, int cy)
{
    // The frame's size less the client's is what the menu, toolbar and status
    // bar take. A hidden frame does not lay its client out again when it is
    // resized, so its layout is redone by hand after each step.
    QWidget* frame = window();
    auto layOut = [frame] {
        if (QLayout* layout = frame->layout()) {
            layout->invalidate();
            layout->activate();
        }
    };
    for (int pass = 0; pass < 2; ++pass) {
        layOut();
        frame->setFixedSize(frame->size() - size() + QSize(cx, cy));
    }
    layOut();
}

int CKravonaView::HeightRoom() const
{
    const QWidget* frame = window();
    const QScreen* screen = frame->screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    // Before the window manager has framed the window its title bar is not
    // known; a generous guess keeps the bottom on the screen. The rest of the
    // window is what it has around the view at its present size.
    int title = frame->frameGeometry().height() - frame->height();
    if (title <= 0 && !frame->isVisible())
        title = 2 * frame->fontMetrics().height();
    return screen->availableGeometry().height() - title - (frame->height() - height());
}

void CKravonaView::SetCellSize(int cell)
{
    if (cell != cell_) {
        cell_ = cell;
        update();
    }
}

void CKravonaView::OnTimer()
{
    doc_.Tick();
    emit ticked();
}

void CKravonaView::paintEvent(QPaintEvent*)
{
    // At the screen's own pixel density, so that the board and the texts are
    // as sharp as the menus on a scaled screen.
    const qreal ratio = devicePixelRatioF();
    QImage picture(size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(kBackground);
    {
        QPainter p(&picture);
        p.setFont(font());
        DrawGame(p, doc_, cell_);
        DrawOutline(p, outlines_.first, kFirstOutline, QPoint(0, 0), cell_);
        DrawOutline(p, outlines_.second, kSecondOutline, QPoint(0, 0), cell_);
        if (!capture_.isNull()) {
            p.drawImage(0, 0, capture_);
            capture_ = QImage();
        }
    }
    QPainter(this).drawImage(0, 0, picture);
}

namespace {

// The menu shortcut without Ctrl, Shift or Alt that a key press is, by
// virtual key as the shortcuts are defined: on a layout whose "1" needs
// Shift, the unshifted key of VK '1' still adds a row. 0 for none.
int UnmodifiedAcceleratorOf(const QKeyEvent& event, int vk)
{
    if (vk == 0 || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    for (const Accelerator& a : AcceleratorTable()) {
        const QKeyCombination k = a.key[0];
        if (k.keyboardModifiers() == Qt::NoModifier && VirtualKeyFromQt(k.key(), Qt::NoModifier) == vk)
            return a.id;
    }
    return 0;
}

}  // namespace

void CKravonaView::keyPressEvent(QKeyEvent* event)
{
    // Keys held with Alt are system keys: they never reach the game.
    if (event->modifiers().testFlag(Qt::AltModifier))
        return QWidget::keyPressEvent(event);
    const int vk = VirtualKeyOfEvent(*event);
    if (const int id = UnmodifiedAcceleratorOf(*event, vk)) {
        if (auto* frame = qobject_cast<CMainFrame*>(window()))
            frame->RunCommand(id);
        return;
    }
    if (vk != 0)
        shell_.OnKey(static_cast<uint32_t>(vk), 1, 0);
}

bool CKravonaView::event(QEvent* event)
{
    // The keypad's digits and operators are keys of their own, never the
    // accelerators of the keys above the letters that Qt would take them for;
    // the unmodified accelerators are matched by virtual key, here.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int vk = VirtualKeyOfEvent(*key);
        if ((vk >= 0x60 && vk <= 0x6F) || UnmodifiedAcceleratorOf(*key, vk) != 0) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Tab is a key the player may bind, not a way out of the view.
bool CKravonaView::focusNextPrevChild(bool) { return false; }
