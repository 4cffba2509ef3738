// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>

#include <QStringList>

// What the program does before it needs a display.

// KRAVONA_SEARCH_CPU set to a name that is no search variant: one line on
// standard error and exit code 2, before anything else, since a mistyped
// variant would otherwise play with another one without a word. Nothing when
// it is unset, empty or a variant's name.
std::optional<int> RefuseUnknownSearchCpu();

// --help and --version: prints the answer and gives the exit code; nothing
// when neither was asked for.
std::optional<int> AnswerInfoOptions(int argc, char** argv);

// The FILE of `kravona [OPTION...] [FILE]`: the first argument after the
// program's name that is no option ("--" ends the options). Empty when none.
QString FileArgument(const QStringList& arguments);

// `kravona --watch RUN.jsonl [--watch PART.jsonl...] --seed N --evaluator
// LABEL [--at P] [--snapshot FILE.png]`: a game of an arena run to watch
// from the start, or from placement P; with --snapshot, the picture of
// placement P is written and the program exits without a display.
struct WatchRequest {
    QStringList runFiles;
    long long seed = -1;
    QString label;
    int at = 0;
    QString snapshot;
    QString error;  // a refused request, one line
};
// Takes the watch options out of `arguments`; nothing when none is there.
std::optional<WatchRequest> TakeWatchOptions(QStringList& arguments);

// The X11 platform, through XWayland under a Wayland session: the lock-key
// indicators, dialog placement and the external driving all need X11. A
// platform the user chose with QT_QPA_PLATFORM stays; without any X server
// Wayland is the fallback.
void PreferX11Platform();
