#include "app/kravona_view.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

#include "app/game_painter.h"
#include "app/key_codes.h"
#include "document/kravona_doc.h"

CKravonaView::CKravonaView(CKravonaDoc& doc, KeyBindings& keys, QWidget* parent)
    : QWidget(parent), doc_(doc), shell_(doc, keys, *this)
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
    QWidget* frame = window();
    for (int pass = 0; pass < 2; ++pass) {
        if (frame->layout())
            frame->layout()->activate();
        const QSize outer = frame->size();
        const QSize client = size();
        frame->setFixedSize(outer.width() - client.width() + cx, outer.height() - client.height() + cy);
    }
    if (frame->layout())
        frame->layout()->activate();
}

void CKravonaView::OnTimer()
{
    doc_.Tick();
    emit ticked();
}

void CKravonaView::paintEvent(QPaintEvent*)
{
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(kBackground);
    {
        QPainter p(&picture);
        p.setFont(font());
        DrawGame(p, doc_);
        if (!capture_.isNull()) {
            p.drawImage(0, 0, capture_);
            capture_ = QImage();
        }
    }
    QPainter(this).drawImage(0, 0, picture);
}

void CKravonaView::keyPressEvent(QKeyEvent* event)
{
    // Keys held with Alt are system keys: they never reach the game.
    if (event->modifiers().testFlag(Qt::AltModifier))
        return QWidget::keyPressEvent(event);
    const int vk = VirtualKeyFromQt(event->key(), event->modifiers());
    if (vk != 0)
        shell_.OnKey(static_cast<uint32_t>(vk), 1, 0);
}

bool CKravonaView::event(QEvent* event)
{
    // The keypad's digits and operators are keys of their own, never the
    // accelerators of the keys above the letters that Qt would take them for.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int vk = VirtualKeyFromQt(key->key(), key->modifiers());
        if (vk >= 0x60 && vk <= 0x6F) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Tab is a key the player may bind, not a way out of the view.
bool CKravonaView::focusNextPrevChild(bool) { return false; }
