// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/game_run.h"

#include <chrono>

#include "ai/placement_search.h"
#include "ai/plugins.h"
#include "autoplay/headless_host.h"
#include "document/kravona_doc.h"
#include "engine/board_text.h"
#include "platform/clock.h"
#include "platform/random.h"

// Plays one seeded game from start to finish on the calling thread and turns the final document
// state into a result struct or JSON. Settings and evaluator are put in place first, then the
// document and its host with a stop test, because starting the new game runs the whole fast play
// before it returns. The result is therefore read from the document's statistics and board only
// afterwards.
Settings FastPlaySettings(Settings settings)
{
    settings.HelperOn = true;
    SetHelperMode(settings, AutoPlayMode::kExtremelyFast);
    return settings;
}

void NewSeededGame(CKravonaDoc& doc, uint32_t seed)
{
    krv::SetFixedClock(static_cast<int64_t>(seed));
    doc.OnNewGame();
    krv::SetFixedClock(std::nullopt);
}

PlayResult PlayGame(const PlayOptions& options, const std::atomic<bool>* stop)
{
    NoteProgramThread();
    theSettings = FastPlaySettings(options.settings);
    // Needs a name: an unnamed temporary would be destroyed at the end of this line, before the
    // game starts.
    const ScopedSearchEvaluator evaluator(options.linear);

    CKravonaDoc doc;
    HeadlessHost host;
    doc.host = &host;
    if (options.placed)
        doc.placementObserver = *options.placed;
    int32_t reported = 0;
    host.abortRequested = [&] {
        const int32_t made = TotalPlacements(doc.lineStats);
        // Batched: one shared counter touched by every thread on every placement costs.
        if (options.progress && made - reported >= 256) {
            options.progress->fetch_add(made - reported, std::memory_order_relaxed);
            reported = made;
        }
        // Tested with >= because more than one placement may fall between two polls. Relaxed order
        // is enough, as the flag guards no other data.
        return made >= options.pieces || (stop && stop->load(std::memory_order_relaxed));
    };
    doc.OnNewDocument();

    // Taken after OnNewDocument, so the difference below covers only the draws of the game itself.
    const uint64_t drawsBefore = krv::RandCalls();
    const auto start = std::chrono::steady_clock::now();
    if (options.pieces > 0)
        NewSeededGame(doc, options.seed);  // runs the fast play to its end
    const auto end = std::chrono::steady_clock::now();
    // Adds what the batches left over. With polls at 200 and 300 placements, the first adds
    // nothing and the second adds 300; a game ending at 400 adds its last 100 here.
    if (options.progress)
        options.progress->fetch_add(TotalPlacements(doc.lineStats) - reported, std::memory_order_relaxed);

    PlayResult r;
    r.seed = options.seed;
    r.placements = TotalPlacements(doc.lineStats);
    for (int k = 0; k < 5; ++k)
        r.cleared[k] = doc.lineStats.placements[k];
    r.lines = TotalRowsCleared(doc.lineStats);
    r.rowsRaised = doc.lineStats.rowsRaised;
    // With no pieces asked for, no game was started, so the document's state is not reported as a
    // lost game.
    r.gameOver = doc.state == GameState::kOver && options.pieces > 0;
    r.randCalls = krv::RandCalls() - drawsBefore;
    r.board = PlayingFieldRows(doc.board);
    r.currentType = kPieceLetters[doc.board.current.type];
    r.currentRotation = doc.board.current.rotation;
    r.currentColumn = doc.board.current.column;
    r.currentRow = doc.board.current.row;
    r.nextType = kPieceLetters[doc.board.next.type];
    r.seconds = std::chrono::duration<double>(end - start).count();
    r.placementsPerSecond = r.seconds > 0 ? r.placements / r.seconds : 0;
    return r;
}

nlohmann::ordered_json ToJson(const PlayResult& r)
{
    nlohmann::ordered_json j;
    j["placements"] = r.placements;
    j["cleared"] = {r.cleared[0], r.cleared[1], r.cleared[2], r.cleared[3], r.cleared[4]};
    j["rowsRaised"] = r.rowsRaised;
    j["lines"] = r.lines;
    j["gameOver"] = r.gameOver;
    j["randCalls"] = r.randCalls;
    j["board"] = r.board;
    // A bare char would be written as a number, so each piece letter is wrapped in a one-character
    // string.
    j["current"] = {{"type", std::string(1, r.currentType)},
                    {"rotation", r.currentRotation},
                    {"column", r.currentColumn},
                    {"row", r.currentRow}};
    j["next"] = std::string(1, r.nextType);
    j["seconds"] = r.seconds;
    j["placementsPerSecond"] = r.placementsPerSecond;
    return j;
}
