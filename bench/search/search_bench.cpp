// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ai/placement_search.h"
#include "engine/board_text.h"
#include "engine/settings.h"
#include "literal_search.h"

namespace {

// Times two implementations of the placement search, the literal and the production one, on the
// same boards so that their figures can be compared. Each load (an empty 10 x 20 board, the
// mid-game positions, an empty 20 x 40 board) first resets theSettings, then builds its boards and
// hands them to RunSearches. That sets the evaluator kind from the benchmark's argument, times one
// search per iteration and puts the default settings back. The settings are shared by all the
// runs, so the reset has to come before the kind is set.
struct Position {
    std::vector<std::string> rows;
    int current;
    int next;
};

// Mid-game positions 10 wide and 20 high, taken from played games.
const Position kMidGame[] = {
    {{"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..#.......", "#######...", "#########.", "#########.", "#########.", "#########."},
     4, 5},
    {{"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", "..........", "#.....##..", "###...##..", ".###...#..",
      ".#####.#..", "########.#", "##.#####.#", "######.###", "#######.##", "########.#"},
     2, 5},
    {{"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", "..........", "..........", "....###...", ".....###..",
      ".....###..", "########..", "###..#.###", ".##..#.###", "#########.", ".#########"},
     3, 2},
    {{"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", "..........", "......##.#", "..#..#####", "####.##.#.",
      "#######.##", "#.########", "####.###.#", ".#########", "##.##.###.", "##.##.##.."},
     2, 3},
    {{"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", "..........", "..#.......", "..###...##", "..#######.",
      "..########", ".#########", ".#########", "#.########", "######.###", "#########."},
     1, 0},
    {{"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "##........", "##........", "###.###...", "########.#", "########.#",
      "#######.##", "#..#######", "...#####.#", "..######.#", "..#####.##", ".#########"},
     3, 5},
    {{"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..#.......", "####.....#", "####....##", "#####...##", "#####..###", "#.###..###",
      "######.###", "#.########", ".#########", "######.###", "#########.", "#########."},
     1, 1},
    {{"..........", "..........", "..........", "..........", "..........", "..........", "..........",
      "..........", "..........", "..........", "..........", "..........", "..........", "..........",
      ".........#", "####.....#", "########.#", "####.#####", "##.#######", "#.########"},
     5, 4},
};

CBoard Board(const Position& p)
{
    CBoard b = BoardFromRows(p.rows);
    // The falling piece starts unturned at the board's own spawn point, so the search plans from
    // where a new piece appears.
    b.current = CPiece{p.current, 0, b.spawnColumn, b.spawnRow};
    // Only the type matters here: column and row stay 0 and are not the spawn point.
    b.next = CPiece{p.next, 0, 0, 0};
    return b;
}

CBoard EmptyBoard(int width, int height, int current, int next)
{
    // One string of dots per row: EmptyBoard(20, 40, 4, 5) gives 40 rows of 20 empty cells, with
    // piece 4 falling and piece 5 next.
    return Board(Position{std::vector<std::string>(height, std::string(width, '.')), current, next});
}

using SearchFn = void (*)(const CBoard&, int32_t&, int32_t&);

void Literal(const CBoard& b, int32_t& o, int32_t& r) { LiteralPlacementSearch(b, o, r); }
// PlacementSearch also has a form that returns a MovePlan. The wrapper picks the one with output
// arguments and gives both searches the exact type SearchFn asks for.
void Production(const CBoard& b, int32_t& o, int32_t& r) { PlacementSearch(b, o, r); }

// `boards` must not be empty, since the loop takes its size as a divisor.
void RunSearches(benchmark::State& state, SearchFn search, const std::vector<CBoard>& boards)
{
    // Set after the caller's reset, which would otherwise wipe the kind again.
    theSettings.EvalueateType = static_cast<int32_t>(state.range(0));
    size_t n = 0;
    for (auto _ : state) {
        int32_t offset = 0, code = 0;
        // Takes the boards in turn: with the eight mid-game positions, iteration 8 is back at
        // board 0. The reported time is therefore a mean over the positions, not the time of one
        // of them.
        search(boards[n++ % boards.size()], offset, code);
        // Both results count as used, so the optimizer cannot drop the search that computes them.
        benchmark::DoNotOptimize(offset);
        benchmark::DoNotOptimize(code);
    }
    // One item is one search, so the items per second are searches per second.
    state.SetItemsProcessed(state.iterations());
    // Keeps the evaluator kind of this run from reaching whatever runs next.
    theSettings = Settings{};
}

void EmptyOO(benchmark::State& state, SearchFn search)
{
    theSettings = Settings{};
    RunSearches(state, search, {EmptyBoard(10, 20, 0, 0)});
}

void MidGame(benchmark::State& state, SearchFn search)
{
    theSettings = Settings{};
    std::vector<CBoard> boards;
    // The boards are built before the timed loop, so parsing the rows is not part of the figure.
    for (const Position& p : kMidGame)
        boards.push_back(Board(p));
    RunSearches(state, search, boards);
}

// 800 cells against the 200 of EmptyOO, and twice the columns to place a piece in.
void Empty20x40(benchmark::State& state, SearchFn search)
{
    theSettings = Settings{};
    RunSearches(state, search, {EmptyBoard(20, 40, 4, 5)});
}

}  // namespace

// Argument: the evaluator kind (0 standard, 1 Orvane, 2 Orvane attack).
BENCHMARK_CAPTURE(EmptyOO, literal, &Literal)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
// DenseRange includes both ends, so each of these lines registers three runs, for the kinds 0, 1
// and 2.
BENCHMARK_CAPTURE(EmptyOO, production, &Production)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MidGame, literal, &Literal)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MidGame, production, &Production)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Empty20x40, literal, &Literal)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Empty20x40, production, &Production)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
