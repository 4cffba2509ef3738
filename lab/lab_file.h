// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The files a results window opens: an arena run file (or one of the
// shard files of a run) or a tune log, told apart by their first line.
enum class LabFileKind { RunFile, TuneLog };

struct LabFileKindRead {
    LabFileKind kind = LabFileKind::RunFile;
    std::string error;  // one line when the file is neither (or cannot be read)
    bool Ok() const { return error.empty(); }
};

LabFileKindRead KindOfLabFile(const std::string& path);
