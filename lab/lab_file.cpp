// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/lab_file.h"

#include <fcntl.h>

#include <nlohmann/json.hpp>

#include "lab/arena_log.h"
#include "lab/safe_files.h"

// Tells a run file from a tune log by reading just the first line, within the run-file line limit.
// A cheap prefix test comes first, then a full parse; failures come back as error text.
LabFileKindRead KindOfLabFile(const std::string& path)
{
    LabFileKindRead read;
    std::string line;
    bool whole = true;
    try {
        const FileDescriptor fd = OpenRegularFile(path, O_RDONLY);
        LineReader reader(fd.get(), kRunLineLimit);
        if (!reader.Next(line, whole)) {
            read.error = path + ": empty, neither an arena run file nor a tune log";
            return read;
        }
    } catch (const FileRefused& e) {
        read.error = e.what();
        return read;
    } catch (const std::exception& e) {
        read.error = path + ":1: " + e.what();
        return read;
    }
    // A header cut short is still a run file's, for its reader to refuse as such.
    if (line.rfind("{\"type\":\"header\"", 0) == 0)
        return read;
    // With exceptions off, bad JSON gives a discarded value that is not an object, so it falls
    // through to the last error.
    const nlohmann::json first = nlohmann::json::parse(line, nullptr, false);
    if (first.is_object() && first.contains("generation")) {
        read.kind = LabFileKind::TuneLog;
        return read;
    }
    // Catches headers whose spacing or key order defeats the prefix test.
    if (first.is_object() && first.value("type", nlohmann::json()) == "header")
        return read;
    read.error = path + ": neither an arena run file nor a tune log";
    return read;
}
