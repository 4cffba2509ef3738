// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>

// Time left of a run of generations of the same number of games, from the
// wall time per game of the generation in progress: games get longer as
// the weights improve, so the pace of the run so far, or even of the last
// generation, promises too little. Until the generation in progress has
// finished a game on every thread, its pace is not known yet: the last
// generation's pace stands in, raised to what the time already spent shows
// (at most one game per thread is in flight). Times are seconds on any one
// clock, passed in, so that tests can give their own.
class TimeLeft {
public:
    TimeLeft(long long gamesPerGeneration, int threads)
        : games_(gamesPerGeneration), threads_(std::max(1, threads))
    {
    }

    // A generation begins at `now` with `done` of its games already played
    // (a resumed run's).
    void Begin(double now, long long done)
    {
        start_ = now;
        doneAtStart_ = done;
    }

    // It ended at `now`: its pace is the next one's first guess.
    void End(double now)
    {
        const long long played = games_ - doneAtStart_;
        if (played > 0 && now > start_)
            lastPace_ = (now - start_) / static_cast<double>(played);
        start_ = now;
        doneAtStart_ = 0;
    }

    // Seconds left at `now`, with `done` games of the generation in progress
    // finished and `generationsAfter` to come after it; negative while
    // nothing has been measured.
    double Seconds(double now, long long done, long long generationsAfter) const
    {
        const double elapsed = std::max(0.0, now - start_);
        const long long played = done - doneAtStart_;
        double pace;
        if (played >= threads_)
            pace = elapsed / static_cast<double>(played);
        else if (lastPace_ > 0)
            pace = std::max(lastPace_, elapsed / static_cast<double>(played + threads_));
        else if (played > 0)
            pace = elapsed / static_cast<double>(played + threads_);
        else
            return -1;
        return pace * static_cast<double>(games_ - done + generationsAfter * games_);
    }

private:
    long long games_;
    int threads_;
    double start_ = 0, lastPace_ = 0;
    long long doneAtStart_ = 0;
};
