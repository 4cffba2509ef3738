// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/watched_game.h"

#include "ai/linear_evaluator.h"
#include "ai/placement_search.h"
#include "ai/plugins.h"
#include "autoplay/headless_host.h"
#include "document/kravona_doc.h"
#include "engine/board_text.h"
#include "lab/game_run.h"
#include "platform/random.h"

namespace {

// While it lives, the calling thread plays the watched game: its settings,
// its generator where it stopped, its evaluator. The thread's own come back
// at the end, so a normal game on the same thread goes on undisturbed.
class GameOnThisThread {
public:
    GameOnThisThread(const WatchSpec& spec, uint32_t rand)
        : settings_(theSettings), rand_(krv::RandState()), evaluator_(spec.linear.get())
    {
        theSettings = FastPlaySettings(spec.settings);
        krv::Srand(rand);
    }
    ~GameOnThisThread()
    {
        theSettings = settings_;
        krv::Srand(rand_);
    }
    GameOnThisThread(const GameOnThisThread&) = delete;
    GameOnThisThread& operator=(const GameOnThisThread&) = delete;

private:
    Settings settings_;
    uint32_t rand_;
    ScopedSearchEvaluator evaluator_;
};

}  // namespace

WatchedGame::WatchedGame(WatchSpec spec) : spec_(std::move(spec))
{
    const int kind = spec_.settings.EvalueateType;
    if (!spec_.linear && kind >= 0 && kind < kEvaluatorKinds && PluginSlots[kind].loaded)
        pluginKind_ = kind;
    NoteProgramThread();
    FreshInstance();

    GameOnThisThread scope(spec_, 0);
    CKravonaDoc doc;
    HeadlessHost host;
    doc.host = &host;
    theSettings.HelperOn = false;  // the new game alone: its placements are made here, one at a time
    doc.OnNewDocument();
    const uint64_t before = krv::RandCalls();
    NewSeededGame(doc, spec_.seed);
    shown_.game = doc;
    shown_.draws = krv::RandCalls() - before;
    shown_.rand = krv::RandState();
    kept_.push_back(shown_);
    if (AtEnd())
        end_ = 0;
}

WatchedGame::~WatchedGame() = default;

void WatchedGame::FreshInstance()
{
    if (pluginKind_ < 0)
        return;
    instances_.reset();  // unloaded before the next one loads
    NoteThreadsRunningNow();
    instances_ = std::make_unique<FreshPluginInstances>(pluginKind_);
}

std::vector<std::string> WatchedGame::PlayingField() const
{
    const Settings saved = theSettings;
    theSettings = spec_.settings;  // the rows are as wide as the game's board
    std::vector<std::string> rows = PlayingFieldRows(shown_.game.board);
    theSettings = saved;
    return rows;
}

bool WatchedGame::AtEnd() const
{
    // The fast-play run asks whether to stop only at its display points.
    const int32_t n = shown_.placements;
    return shown_.game.state != GameState::kRunning ||
           (n > 0 && autoplay::IsDisplayPoint(n, spec_.settings.QuickPlayShowInterval) && n >= spec_.pieces);
}

void WatchedGame::PlayOn(int32_t target)
{
    if (shown_.placements >= target || AtEnd())
        return;
    GameOnThisThread scope(spec_, shown_.rand);
    while (shown_.placements < target && !AtEnd()) {
        const uint64_t before = krv::RandCalls();
        shown_.last = autoplay::PlaceOnce(shown_.game, [] {});
        shown_.draws += krv::RandCalls() - before;
        ++shown_.placements;
        shown_.rand = krv::RandState();
        if (shown_.placements % kKeepEvery == 0 &&
            kept_.size() == static_cast<size_t>(shown_.placements / kKeepEvery))
            kept_.push_back(shown_);
    }
    if (AtEnd())
        end_ = shown_.placements;
}

bool WatchedGame::Forward()
{
    if (AtEnd())
        return false;
    PlayOn(shown_.placements + 1);
    return true;
}

void WatchedGame::Back()
{
    if (shown_.placements > 0)
        GoTo(shown_.placements - 1);
}

void WatchedGame::GoTo(int32_t placement)
{
    if (placement < 0)
        placement = 0;
    if (end_ && placement > *end_)
        placement = *end_;
    if (placement < shown_.placements) {
        if (PlugInPlays()) {
            FreshInstance();
            shown_ = kept_.front();
        } else {
            shown_ = kept_[static_cast<size_t>(placement / kKeepEvery)];
        }
    }
    PlayOn(placement);
}

void WatchedGame::GoToEnd()
{
    while (!AtEnd())
        PlayOn(shown_.placements + (1 << 20));
}
