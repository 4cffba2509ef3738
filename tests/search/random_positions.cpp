// SPDX-License-Identifier: GPL-3.0-or-later
#include "random_positions.h"

#include "engine/settings.h"

namespace {

// Draws a random board with its two pieces, and tells whether a piece lies on free cells. The
// field size and enabled shapes go into the global settings first, because the free-cell test
// reads the width there. The stack is filled next, then surplus full rows are broken, and the
// falling piece is placed last, against the finished grid. All randomness comes from the caller's
// generator, so adding or reordering a draw changes every position that follows for a given seed.
int Uniform(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool Chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

}  // namespace

// Cells the mask leaves empty are skipped, so the 4x4 box may hang over an edge: column -1 is fine
// when the mask's first column is blank. The bounds are tested before the grid is read.
bool PieceFree(const CBoard& board, const CPiece& piece)
{
    const uint8_t* mask = ShapeTable[piece.type][piece.rotation];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!mask[i * 4 + j])
                continue;
            const int r = piece.row + i, c = piece.column + j;
            if (r < 0 || r > board.lastRow || c < 0 || c >= theSettings.Width || board.grid[r][c])
                return false;
        }
    }
    return true;
}

CBoard RandomPosition(std::mt19937& rng, Stack kind)
{
    const int width = Uniform(rng, 4, 20);
    const int height = Uniform(rng, 4, 40);
    theSettings.Width = width;
    theSettings.Height = height;
    bool any = false;
    const bool allShapes = Chance(rng, 0.5);
    for (int t = 0; t < kPieceTypeCount; ++t) {
        theSettings.ShapeDisable[t] = !allShapes && Chance(rng, 0.5);
        any |= !theSettings.ShapeDisable[t];
    }
    if (!any)
        theSettings.ShapeDisable[Uniform(rng, 0, kPieceTypeCount - 1)] = 0;

    CBoard b{};
    b.SetDimensions();
    b.ClearGrid();
    if (kind == Stack::NearlyFullRows) {
        // Rows full but for one cell, the gaps often in one column (a well).
        const int rows = Uniform(rng, 1, std::max(1, height / 2));
        int gap = Uniform(rng, 0, width - 1);
        for (int k = 0; k < rows; ++k) {
            if (Chance(rng, 0.4))
                gap = Uniform(rng, 0, width - 1);
            for (int c = 0; c < width; ++c)
                b.grid[b.lastRow - k][c] = c != gap;
        }
        // Sometimes a ragged layer on top, which covers some of the gaps.
        const int ragged = Uniform(rng, 0, 2);
        for (int c = 0; c < width; ++c)
            for (int k = rows; k < rows + ragged && k < height; ++k)
                b.grid[b.lastRow - k][c] = Chance(rng, 0.5);
    } else {
        // Some stacks nearly flat and solid, where few terms of the evaluators speak.
        const bool flat = Chance(rng, 0.3);
        // The noise shifts each column's top: a stack of 10 gives tops from 9 to 11 when flat,
        // otherwise from 7 to 13. A top above the field is cut off at its height.
        const int stack = kind == Stack::Tall ? height - Uniform(rng, 0, 3) : Uniform(rng, 0, height * 3 / 4);
        const double density = flat ? 0.97 : std::uniform_real_distribution<double>(0.6, 1.0)(rng);
        const int noise = flat ? 1 : 3;
        for (int c = 0; c < width; ++c) {
            const int top = std::max(0, stack + Uniform(rng, -noise, noise));
            for (int k = 0; k < top && k < height; ++k)
                b.grid[b.lastRow - k][c] = Chance(rng, density);
        }
    }
    // At most one full row is left, and then the falling piece is no I, so
    // that no placement clears more than four rows.
    bool fullRowLeft = false;
    // The first full rows met, from the top down, each have one chance in ten to stay. Once one
    // has stayed, each later full row loses a random cell.
    for (int r = kSpawnRows; r <= b.lastRow; ++r) {
        bool full = true;
        for (int c = 0; c < width; ++c)
            full = full && b.grid[r][c];
        if (full && (fullRowLeft || !Chance(rng, 0.1)))
            b.grid[r][Uniform(rng, 0, width - 1)] = 0;
        else if (full)
            fullRowLeft = true;
    }
    if (Chance(rng, 0.03))
        b.grid[Uniform(rng, 0, kSpawnRows - 1)][Uniform(rng, 0, width - 1)] = 1;

    int type = Uniform(rng, 0, 6);
    if (fullRowLeft && type == 3)
        type = Uniform(rng, 4, 6);
    CPiece current{type, Uniform(rng, 0, 3), b.spawnColumn, 0};
    // Columns start at -2 because a box may stick out on the left. The 200 tries bound the loop on
    // crowded boards; if none fits, the spawn place stands.
    if (Chance(rng, 0.4) || !PieceFree(b, current)) {
        for (int tries = 0; tries < 200; ++tries) {
            const CPiece p{current.type, current.rotation, Uniform(rng, -2, width), Uniform(rng, 0, b.lastRow)};
            if (PieceFree(b, p)) {
                current = p;
                break;
            }
        }
    }
    b.current = current;
    b.next = CPiece{Uniform(rng, 0, 6), Chance(rng, 0.8) ? 0 : Uniform(rng, 0, 3), 0, 0};
    return b;
}
