// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringList>

#include "app/run_results.h"

// Reads an arena run file, the part files of one run, or a tuning log
// through the lab's reader into what the charts draw. Safe to call off the
// UI thread. False with one line saying why: a file that is neither kind is
// refused with the same message whatever it holds.
bool ReadRunResults(const QStringList& files, RunResults& results, QString& error);
