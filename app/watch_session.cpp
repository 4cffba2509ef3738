// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/watch_session.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QShortcut>

#include "app/doc_shell.h"
#include "app/kravona_app.h"
#include "app/kravona_view.h"
#include "app/main_frame.h"

namespace {

// Placements per second, in rising order, since Faster and Slower move one entry at a time. The
// starting index 3 means 10.
constexpr int kSpeeds[] = {1, 2, 5, 10, 25, 50, 100, 250, 1000};
// The timer keeps this interval at every speed; PlayTick varies the number of placements per tick
// instead.
constexpr int kTickMs = 40;

QString Tr(const char* text) { return QCoreApplication::translate("WatchSession", text); }

}  // namespace

// The program's settings are saved in the initialiser list, before anything below changes them.
// The watched game is made next, because its construction may throw: the destructor would not run
// then, and nothing changed here would be put back.
WatchSession::WatchSession(CKravonaApp& app, WatchSpec spec, const QString& label,
                           std::optional<int32_t> recordedEnd)
    : app_(app), programSettings_(theSettings), label_(label), recordedEnd_(recordedEnd)
{
    game_ = std::make_unique<WatchedGame>(std::move(spec));
    // Built-in and linear games are quick to play through: the number of
    // placements is known from the start, and the way back is instant.
    if (!recordedEnd_ && !game_->PlugInPlays()) {
        game_->GoToEnd();
        game_->GoTo(0);
    }
    CKravonaDoc& doc = app_.Doc();
    doc.OnEndGame();
    // The board is drawn as wide and high as the watched game's.
    const Settings& rules = game_->Spec().settings;
    // Only the board's size is borrowed from the watched game; the destructor restores the
    // settings as a whole.
    theSettings.Width = rules.Width;
    theSettings.Height = rules.Height;
    doc.board.SetDimensions();
    // The window fits the view to the status bar's two lines of the watch.
    Show();
    app_.Shell().FitWindow();

    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &WatchSession::PlayTick);
    const std::pair<QKeySequence, void (WatchSession::*)()> keys[] = {
        {QKeySequence(Qt::Key_Space), &WatchSession::TogglePlay},
        {QKeySequence(Qt::Key_Right), &WatchSession::Forward},
        {QKeySequence(Qt::Key_Left), &WatchSession::Back},
        {QKeySequence(Qt::Key_Home), &WatchSession::GoToStart},
        {QKeySequence(Qt::Key_End), &WatchSession::GoToEnd},
        {QKeySequence(Qt::Key_G), &WatchSession::AskPlacement},
        {QKeySequence(Qt::Key_Plus), &WatchSession::Faster},
        {QKeySequence(Qt::Key_Equal), &WatchSession::Faster},
        {QKeySequence(Qt::Key_Minus), &WatchSession::Slower},
    };
    // The shortcuts belong to the frame, which outlives the session, so they are deleted when the
    // session is destroyed. Left behind, they would make the keys ambiguous in the next session,
    // and Qt does not emit activated for an ambiguous key.
    for (const auto& [key, slot] : keys) {
        auto* s = new QShortcut(key, app_.Frame());
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
        connect(this, &QObject::destroyed, s, &QObject::deleteLater);
    }
    // Escape only asks to leave; the session does not delete itself while its own key is being
    // handled.
    auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), app_.Frame());
    connect(leave, &QShortcut::activated, this, &WatchSession::leaveRequested);
    connect(this, &QObject::destroyed, leave, &QObject::deleteLater);
    Show();
}

WatchSession::~WatchSession()
{
    timer_.stop();
    game_.reset();
    // The settings come back before the new document is made and the window fitted, so that both
    // work with the program's own board size. Anything set during the watch is overwritten.
    theSettings = programSettings_;
    CKravonaDoc& doc = app_.Doc();
    doc.OnNewDocument();
    if (app_.Frame())
        app_.Frame()->SetIdleText(QString());
    app_.Shell().FitWindow();
    doc.UpdateAllViews();
}

int WatchSession::Speed() const { return kSpeeds[speedIndex_]; }

QString WatchSession::StatusText() const
{
    // The recorded length wins over the one found by playing; with neither, as for a plug-in's
    // game not yet played through, a question mark stands for the total.
    const std::optional<int32_t> end = recordedEnd_ ? recordedEnd_ : game_->End();
    const QString of = end ? QString::number(*end) : QStringLiteral("?");
    // Two short lines, so that the default board's narrow window shows them
    // whole: where the game is, then what is watched.
    const QString where =
        QCoreApplication::translate("WatchSession", "%1/%2 步, %n 行\n种子 %3, %4", nullptr,
                                    static_cast<int>(TotalRowsCleared(game_->Game().lineStats)))
            .arg(game_->Placement())
            .arg(of)
            .arg(game_->Spec().seed)
            .arg(label_);
    return Playing() ? Tr("▶%1/秒 ").arg(Speed()) + where : where;
}

void WatchSession::Show()
{
    CKravonaDoc& doc = app_.Doc();
    // Assigns only the LiveGame part of the document, so its views and the rest of it stay. The
    // state is set afterwards because this copy overwrites it.
    static_cast<LiveGame&>(doc) = game_->Game();
    doc.state = GameState::kOver;  // no tick and no key moves it
    if (app_.Frame())
        app_.Frame()->SetIdleText(StatusText());
    doc.UpdateAllViews();
}

void WatchSession::TogglePlay()
{
    if (timer_.isActive()) {
        timer_.stop();
    } else if (!game_->AtEnd()) {
        // Drops the fraction left from earlier playing.
        owed_ = 0;
        timer_.start();
    }
    Show();
}

void WatchSession::PlayTick()
{
    // The fraction of a placement is carried from tick to tick. At 10 per second a tick adds 0.4:
    // the sums 0.4 and 0.8 give no step, 1.2 gives one and leaves 0.2. At 1000 per second each
    // tick makes 40 steps.
    owed_ += Speed() * kTickMs / 1000.0;
    const int32_t steps = static_cast<int32_t>(owed_);
    owed_ -= steps;
    if (steps > 0)
        game_->GoTo(game_->Placement() + steps);
    if (game_->AtEnd())
        timer_.stop();
    Show();
}

void WatchSession::Forward()
{
    game_->Forward();
    Show();
}

void WatchSession::Back()
{
    game_->Back();
    Show();
}

void WatchSession::GoTo(int32_t placement)
{
    game_->GoTo(placement);
    Show();
}

// Unlike GoToEnd, this leaves the timer alone: a game that is playing goes on from the start.
void WatchSession::GoToStart() { GoTo(0); }

void WatchSession::GoToEnd()
{
    game_->GoToEnd();
    // Stopped before Show, so that the status text no longer has the playing mark.
    timer_.stop();
    Show();
}

void WatchSession::AskPlacement()
{
    const bool wasPlaying = timer_.isActive();
    // The input dialog runs an event loop of its own, in which the ticks would go on moving the
    // game. After a cancel the placement is unchanged and playing resumes.
    timer_.stop();
    bool ok = false;
    const int n = QInputDialog::getInt(app_.Frame(), Tr("转到"), Tr("转到第几步:"), game_->Placement(), 0,
                                       1000000000, 1, &ok);
    if (ok)
        game_->GoTo(n);
    if (wasPlaying && !game_->AtEnd())
        timer_.start();
    app_.Frame()->activateWindow();  // the keys are the window's again
    Show();
}

void WatchSession::Faster()
{
    // The index stays within kSpeeds; a change takes effect at the next tick, even while playing.
    if (speedIndex_ + 1 < static_cast<int>(std::size(kSpeeds)))
        ++speedIndex_;
    Show();
}

void WatchSession::Slower()
{
    if (speedIndex_ > 0)
        --speedIndex_;
    Show();
}
