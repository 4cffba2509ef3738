#pragma once
#include <cstdint>
#include <cstring>

#include "engine/board.h"

// Row r of the grid as a bit set of its filled columns (bit x = column x),
// for rows 0 to lastRow and columns 0 to width - 1. Working row-wise on
// these is much cheaper than walking each column cell by cell.
//
// Cells hold 0 or 1. Eight of them are packed at once: multiplying by the
// constant moves byte i's low bit to bit 56 + i without carries.
inline uint32_t PackEightCells(const uint8_t* cells)
{
    uint64_t v;
    std::memcpy(&v, cells, sizeof v);
    return static_cast<uint32_t>((v * 0x0102040810204080ULL) >> 56);
}

inline void FilledRowMasks(const CBoard& board, int32_t width, uint32_t (&masks)[kGridRows])
{
    static_assert(kGridCols == 20, "three packs of eight cover a row of 20 cells");
    const uint32_t widthMask = (1u << width) - 1;
    for (int32_t r = 0; r <= board.lastRow; ++r) {
        const uint8_t* row = board.grid[r];
        uint32_t tail = 0;
        std::memcpy(&tail, row + 16, 4);
        const uint32_t last = static_cast<uint32_t>((uint64_t{tail} * 0x0102040810204080ULL) >> 56) & 0xF;
        masks[r] = (PackEightCells(row) | PackEightCells(row + 8) << 8 | last << 16) & widthMask;
    }
}
