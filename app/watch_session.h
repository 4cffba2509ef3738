// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "engine/settings.h"
#include "lab/watched_game.h"

class CKravonaApp;

// A watched game in the main window: the view shows its position, the
// status bar where it is, and keys of its own step through it. The normal
// game is ended while it lasts; the settings the program had come back when
// it ends (the board of the watched game only borrows them for drawing), so
// watching never changes what is stored.
//
// Keys: Space plays or pauses, Right one placement on, Left one back, End to
// the end, Home to the start, G to a placement number, + and - the speed,
// Esc leaves the watch.
class WatchSession : public QObject {
    Q_OBJECT
public:
    // `label` names the evaluator in the status bar; `recordedEnd` is the
    // run file's placements when the game comes from one. Throws
    // PluginCopyError when the plug-in's instance cannot be made.
    WatchSession(CKravonaApp& app, WatchSpec spec, const QString& label, std::optional<int32_t> recordedEnd);
    ~WatchSession() override;

    WatchedGame& Game() { return *game_; }
    const WatchSpec& Spec() const { return game_->Spec(); }
    bool Playing() const { return timer_.isActive(); }
    int Speed() const;  // placements per second while playing
    QString StatusText() const;

    void TogglePlay();
    void Forward();
    void Back();
    void GoTo(int32_t placement);
    void GoToStart();
    void GoToEnd();
    void AskPlacement();  // asks for a number, then goes there
    void Faster();
    void Slower();

signals:
    void leaveRequested();

private:
    void Show();
    void PlayTick();

    CKravonaApp& app_;
    Settings programSettings_;
    std::unique_ptr<WatchedGame> game_;
    QString label_;
    std::optional<int32_t> recordedEnd_;
    QTimer timer_;
    int speedIndex_ = 3;
    double owed_ = 0;  // placements the next ticks still owe at this speed
};
