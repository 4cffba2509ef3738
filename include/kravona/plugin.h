/* SPDX-License-Identifier: MIT
 * Copyright (c) 2026 Halverd Software
 *
 * Kravona evaluator plug-ins.
 *
 * A plug-in is a shared library whose file name ends in ".dll" (in any case),
 * placed in the per-user folder ~/.local/share/kravona/PlugIn. It exports two
 * C functions by name, `GetName` and `Evaluate`, declared at the end of this
 * header. Because they are declared here, a definition inherits the C linkage
 * and the visibility of the declaration, and a definition whose types differ
 * does not compile. A misspelt name, or a C++ overload with other parameter
 * types, is a function without a declaration: the flags of the CMake package
 * and of pkg-config make that an error too (-Werror=missing-declarations,
 * and -Werror=missing-prototypes for C). See plugins.md for a walk-through.
 */
#ifndef KRAVONA_PLUGIN_H
#define KRAVONA_PLUGIN_H

#include <stdint.h>

#if defined(__GNUC__)
#define KRAVONA_VISIBLE __attribute__((visibility("default")))
#else
#define KRAVONA_VISIBLE
#endif

/* Keeps an export visible under -fvisibility=hidden and unmangled in C++. */
#ifdef __cplusplus
#define KRAVONA_EXPORT extern "C" KRAVONA_VISIBLE
#else
#define KRAVONA_EXPORT KRAVONA_VISIBLE
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The evaluator's display name: a NUL-terminated string, shorter than 1024
 * bytes, UTF-8 (code page 936 is accepted too). Called twice while loading;
 * it must return the same text both times. A null pointer or a longer text
 * leaves the plug-in unloaded. */
typedef const char* (*KravonaGetNameFn)(void);

/* Scores one candidate board; higher is better. Scores are compared with
 * each other within one search, and only a score above -100000 can win: the
 * search starts from a best score of -100000 and takes a pair of placements
 * only when it scores more. When no pair does, the piece falls unrotated
 * from where it appeared. Keep scores within -99999 to INT32_MAX.
 *
 * cells         the playing field after both placements and their row
 *               clearing: `height` rows from the top, 20 bytes apart whatever
 *               the width; the cell of row r (0 at the top) and column x is
 *               cells[20 * r + x], 0 empty and 1 filled. Only columns 0 to
 *               width - 1 are meaningful. The memory is valid only during the
 *               call; read it, never write it.
 * width         board width, 4 to 20.
 * height        playing-field rows, 4 to 40 (the spawn zone is not passed).
 * firstCleared  rows cleared by the falling piece's placement, 0 to 4.
 * secondCleared rows cleared by the next piece's placement, 0 to 4.
 * lowestHeight  height of the lowest column before the two placements
 *               (bottom row = 1), or 0 when a column was empty.
 *
 * One loaded instance of a plug-in is never called from two threads at
 * once, so it may keep state of its own (static variables). kravona-cli
 * arena plays its games in parallel, but loads a fresh instance of the
 * plug-in for every game, loaded from a private copy of the file (with the
 * files beside it that share its stem, Name.weights for Name.dll, say) and
 * unloaded after the game. State therefore never carries over from one game
 * to the next. */
typedef int32_t (*KravonaEvaluateFn)(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                                     int32_t secondCleared, int32_t lowestHeight);

#ifdef __cplusplus
}
#endif

/* The two exports. */
KRAVONA_EXPORT const char* GetName(void);
KRAVONA_EXPORT int32_t Evaluate(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                                int32_t secondCleared, int32_t lowestHeight);

#endif
