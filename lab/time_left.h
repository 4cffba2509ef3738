// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <deque>

// Time left of a run of generations of the same number of games.
//
// The generation in progress is timed by its own games: its wall time per
// game so far, for the games it still has to play. Until it has finished a
// game on every thread, its pace is not known yet: the last generation's
// pace stands in, raised to what the time already spent shows (at most one
// game per thread is in flight).
//
// The generations after it are not like it: games get longer as the weights
// improve, quickly at first and more slowly as the run settles. Their length
// in placements follows the trend of the last few generations (a straight
// line through the placements per game of the last eight, at half its slope
// since the gains shrink), never shorter than the generation in progress and
// never beyond the placements at which a game is stopped; the wall time per
// placement is the generation in progress's. Placements rather than seconds
// carry the trend: they do not change with the load of the machine.
//
// Times are seconds on any one clock, passed in, so that tests can give
// their own.
class TimeLeft {
public:
    TimeLeft(long long gamesPerGeneration, int threads, long long placementLimit)
        : games_(gamesPerGeneration), threads_(std::max(1, threads)), limit_(placementLimit)
    {
    }

    // A generation begins at `now` with `done` of its games already played
    // (a resumed run's, whose placements are not known).
    void Begin(double now, long long done)
    {
        start_ = now;
        doneAtStart_ = done;
    }

    // It ended at `now`, its games having made `placements` placements: its
    // pace is the next one's first guess, and its length a point of the trend.
    void End(double now, long long placements)
    {
        const long long played = games_ - doneAtStart_;
        if (played > 0 && now > start_)
            lastPace_ = (now - start_) / static_cast<double>(played);
        if (played > 0 && placements > 0) {
            lastLength_ = static_cast<double>(placements) / static_cast<double>(played);
            lengths_.push_back(lastLength_);
            if (lengths_.size() > kTrendGenerations - 1)
                lengths_.pop_front();
        }
        start_ = now;
        doneAtStart_ = 0;
    }

    // Seconds left at `now`, with `done` games of the generation in progress
    // finished (`placements` placements in those this process played) and
    // `generationsAfter` to come after it; negative while nothing has been
    // measured.
    double Seconds(double now, long long done, long long placements, long long generationsAfter) const
    {
        const double elapsed = std::max(0.0, now - start_);
        const long long played = done - doneAtStart_;
        const bool measured = played >= threads_;
        if (!measured && lastPace_ <= 0 && played <= 0)
            return -1;

        // The trend, and where the generation in progress stands on it: its
        // own games once measured, else one step on from the last generation.
        double length = lastLength_, slope = 0;
        long long step = 0;
        if (measured && placements > 0) {
            length = static_cast<double>(placements) / static_cast<double>(played);
            slope = Slope(&length) / 2;
        } else if (lastLength_ > 0) {
            slope = Slope(nullptr) / 2;
            if (!measured)
                step = 1;
        }
        const double limit = limit_ > 0 ? static_cast<double>(limit_) : 0;
        auto lengthAt = [&](long long j) {  // placements per game, j generations after the trend's base
            const double l = std::max(length, length + slope * static_cast<double>(j));
            return limit > 0 ? std::min(limit, l) : l;
        };

        double pace;
        if (measured)
            pace = elapsed / static_cast<double>(played);
        else if (lastPace_ > 0)
            pace = std::max(lastPace_ * (length > 0 ? lengthAt(step) / length : 1.0),
                            elapsed / static_cast<double>(played + threads_));
        else
            pace = elapsed / static_cast<double>(played + threads_);
        const double rest = pace * static_cast<double>(games_ - done);
        if (length <= 0)  // no placements measured: today's pace for the rest
            return rest + pace * static_cast<double>(generationsAfter * games_);

        const double secondsPerPlacement = pace / lengthAt(step);
        double after = 0;
        for (long long j = 1; j <= generationsAfter; ++j)
            after += lengthAt(step + j);
        return rest + secondsPerPlacement * static_cast<double>(games_) * after;
    }

private:
    static constexpr size_t kTrendGenerations = 8;

    // Least-squares slope, in placements per game per generation, through the
    // ended generations' lengths and the one in progress (`current`, when it
    // is measured); never negative, since a dip of one generation says
    // nothing of the next ones.
    double Slope(const double* current) const
    {
        const size_t n = lengths_.size() + (current ? 1 : 0);
        if (n < 2)
            return 0;
        auto y = [&](size_t i) { return i < lengths_.size() ? lengths_[i] : *current; };
        double mx = 0, my = 0;
        for (size_t i = 0; i < n; ++i) {
            mx += static_cast<double>(i);
            my += y(i);
        }
        mx /= static_cast<double>(n);
        my /= static_cast<double>(n);
        double sxy = 0, sxx = 0;
        for (size_t i = 0; i < n; ++i) {
            const double dx = static_cast<double>(i) - mx;
            sxy += dx * (y(i) - my);
            sxx += dx * dx;
        }
        return std::max(0.0, sxy / sxx);
    }

    long long games_;
    int threads_;
    long long limit_;
    double start_ = 0, lastPace_ = 0, lastLength_ = 0;
    long long doneAtStart_ = 0;
    std::deque<double> lengths_;
};
