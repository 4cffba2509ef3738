// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/board.h"

#include <cstring>

#include "engine/settings.h"
#include "platform/random.h"

namespace {

// Whether `test` holds for any word of a row's first `width` cells, read
// eight (or four) cells at a time: the last read ends at the width,
// overlapping the one before, so no cell beyond the width is looked at.
template <typename Word, typename Test>
bool AnyWord(const uint8_t* row, int32_t width, Test test)
{
    // Needs width >= n, or the last read would start before the row. With width 10 and eight-byte
    // words the reads start at cells 0 and 2; with width 8 the single read at 0 is also the last.
    constexpr int32_t n = sizeof(Word);
    for (int32_t c = 0;; c += n) {
        const int32_t at = c + n < width ? c : width - n;
        Word x;
        // Copied, not cast, since `row + at` need not be aligned for Word.
        std::memcpy(&x, row + at, n);
        if (test(x))
            return true;
        if (at == width - n)
            return false;
    }
}

template <typename Word>
bool HasEmptyCell(Word x)
{
    // kOnes has 0x01 in each byte. Subtracting it sets the top bit of a zero byte, and `& ~x`
    // discards bytes whose top bit was set already. For 0x01010001 the result is 0x80808000: the
    // borrow marks higher bytes too, so this tells whether a cell is empty, not which one.
    constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xff;
    return ((x - kOnes) & ~x & (kOnes << 7)) != 0;
}

bool AnyEmpty(const uint8_t* row, int32_t width)
{
    if (width >= 8)
        return AnyWord<uint64_t>(row, width, HasEmptyCell<uint64_t>);
    if (width >= 4)
        return AnyWord<uint32_t>(row, width, HasEmptyCell<uint32_t>);
    for (int32_t c = 0; c < width; ++c)
        if (!row[c])
            return true;
    return false;
}

bool AnyFilled(const uint8_t* row, int32_t width)
{
    if (width >= 8)
        return AnyWord<uint64_t>(row, width, [](uint64_t x) { return x != 0; });
    if (width >= 4)
        return AnyWord<uint32_t>(row, width, [](uint32_t x) { return x != 0; });
    for (int32_t c = 0; c < width; ++c)
        if (row[c])
            return true;
    return false;
}

}  // namespace

void CBoard::ClearGrid() { std::memset(grid, 0, sizeof grid); }

void CBoard::SetDimensions()
{
    // Centres the four-column shape mask: width 10 gives column 3, so the mask covers columns 3 to
    // 6. Height 20 gives lastRow 23, below the four spawn rows.
    spawnColumn = theSettings.Width / 2 - 2;
    spawnRow = 0;
    lastRow = theSettings.Height + 3;
    current.column = spawnColumn;
    current.row = spawnRow;
}

void CBoard::Reset()
{
    // Must come first, as the new piece is placed with the spawn point computed here. `next` gets
    // its spawn position only when Advance makes it current.
    SetDimensions();
    ClearGrid();
    current = NewRandomPiece();
    current.column = spawnColumn;
    current.row = spawnRow;
    next = NewRandomPiece();
}

bool CBoard::CellsFree(const CPiece& piece, int32_t dRow, int32_t dColumn) const
{
    const int32_t width = theSettings.Width;
    const uint8_t* mask = ShapeTable[piece.type][piece.rotation];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!mask[i * 4 + j])
                continue;
            const int32_t r = piece.row + i + dRow;
            const int32_t c = piece.column + j + dColumn;
            // The bounds are tested before the grid is read. Rows have no lower test: pieces spawn
            // at row 0 and Move never takes them up.
            if (c < 0 || c >= width || r > lastRow || grid[r][c])
                return false;
        }
    }
    return true;
}

bool CBoard::Fits(CPiece piece, Direction direction) const
{
    switch (direction) {
    case kDirDown: return CellsFree(piece, 1, 0);
    case kDirLeft: return CellsFree(piece, 0, -1);
    case kDirRight: return CellsFree(piece, 0, 1);
    default: return false;
    }
}

bool CBoard::CanMove(Direction direction) const { return Fits(current, direction); }

bool CBoard::RotationFits(CPiece piece, bool clockwise) const
{
    // Tested in place, without a sideways shift, so a piece against a wall may be unable to turn.
    // `piece` is a copy; the caller's stays unturned.
    piece.rotation = NextRotation(piece.rotation, clockwise);
    return CellsFree(piece, 0, 0);
}

bool CBoard::CanRotate(bool clockwise) const { return RotationFits(current, clockwise); }

int32_t CBoard::TopFilledRow() const
{
    const int32_t width = theSettings.Width;
    for (int32_t r = 0; r <= lastRow; ++r)
        for (int32_t c = 0; c < width; ++c)
            if (grid[r][c])
                return r;
    // An empty grid gives one past the last row, for example 24 at height 20.
    return lastRow + 1;
}

bool CBoard::ApplyRotationCode(int32_t code)
{
    switch (code) {
    case 0: return true;
    case 1:
    case 3:
        if (!CanRotate(code == 3))
            return false;
        Rotate(code == 3);
        return true;
    case 2:
        // Code 2 is two single turns, each of which must fit. When only the second fails, the
        // result is false but the first turn stays applied.
        if (!CanRotate(false))
            return false;
        Rotate(false);
        if (!CanRotate(false))
            return false;
        Rotate(false);
        return true;
    default: return false;
    }
}

void CBoard::Lock()
{
    const uint8_t* mask = ShapeTable[current.type][current.rotation];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const int32_t r = current.row + i;
            const int32_t c = current.column + j;
            // A piece left outside the grid by a change of width cannot write past it.
            if (mask[i * 4 + j] && r >= 0 && r < kGridRows && c >= 0 && c < kGridCols)
                grid[r][c] = 1;
        }
    }
}

int32_t CBoard::ClearFullRows()
{
    const int32_t width = theSettings.Width;
    int32_t count = 0;
    int32_t r = lastRow;
    while (r >= 0) {
        // Most rows above the stack are empty: their first cell tells.
        if (!grid[r][0] || AnyEmpty(grid[r], width)) {
            // Moves up only past a row that is not full. After a clear, r stays, because the row
            // above has dropped into it: with rows 22 and 23 full, both are found at r = 23.
            --r;
            continue;
        }
        ++count;
        for (int32_t k = r; k >= 1; --k)
            std::memcpy(grid[k], grid[k - 1], static_cast<size_t>(width));
        // Row 0 has no row above to copy from and would otherwise remain as a duplicate of row 1.
        std::memset(grid[0], 0, static_cast<size_t>(width));
    }
    return count;
}

int32_t CBoard::Step()
{
    // -1 means the piece moved, which keeps it apart from 0, a lock that cleared nothing.
    if (CanMove(kDirDown)) {
        Move(kDirDown);
        return -1;
    }
    Lock();
    return ClearFullRows();
}

bool CBoard::Advance(int32_t& rowsCleared)
{
    rowsCleared = Step();
    if (rowsCleared == -1)
        return true;
    const int32_t width = theSettings.Width;
    // Checked after full rows are gone, so a clear can still pull the stack out of the spawn zone.
    // When the game ends here, `current` and `next` keep the pieces they had.
    for (int32_t r = 0; r < kSpawnRows; ++r)
        if (AnyFilled(grid[r], width))
            return false;
    current = next;
    current.column = spawnColumn;
    current.row = spawnRow;
    next = NewRandomPiece();
    return true;
}

void CBoard::AddGarbageRow()
{
    const int32_t width = theSettings.Width;
    // Copies from the top down so each row is read before it is overwritten. The old row 0 is
    // lost, and the falling piece does not rise with the stack.
    for (int32_t r = 0; r < lastRow; ++r)
        std::memcpy(grid[r], grid[r + 1], static_cast<size_t>(width));
    std::memset(grid[lastRow], 1, static_cast<size_t>(width));
    // At least one cell stays filled, so the row is not empty and the loop can end: EmptyPerLine
    // 12 at width 10 makes 9 holes. A draw that hits an existing hole is repeated.
    int32_t n = theSettings.EmptyPerLine < width - 1 ? theSettings.EmptyPerLine : width - 1;
    while (n > 0) {
        const int32_t c = krv::Rand() % width;
        if (grid[lastRow][c]) {
            grid[lastRow][c] = 0;
            --n;
        }
    }
}

void CBoard::RemoveBottomRow()
{
    const int32_t width = theSettings.Width;
    // Runs from the bottom up, the reverse of AddGarbageRow, because here each row takes the one
    // above it.
    for (int32_t r = lastRow; r >= 1; --r)
        std::memcpy(grid[r], grid[r - 1], static_cast<size_t>(width));
    std::memset(grid[0], 0, static_cast<size_t>(width));
}
