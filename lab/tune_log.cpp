// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/tune_log.h"

#include <fcntl.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "lab/safe_files.h"

namespace {

using nlohmann::json;

// Reads a tuning log line by line into checked records. ReadTuneLog hands each line to Generation,
// which parses it and fetches the values through small helpers that throw std::runtime_error when
// a key is absent or its value is out of bounds. Those messages name just the key and the problem;
// ReadTuneLog catches them and adds the path and line number, so a bad log comes back as an error
// string.
const json& Field(const json& line, const char* key)
{
    const auto it = line.find(key);
    if (it == line.end())
        throw std::runtime_error(std::string("no \"") + key + "\"");
    return *it;
}

// JSON has no NaN or infinity, and the json library writes them as null, so such a value fails the
// number test here.
double Real(const json& line, const char* key)
{
    const json& v = Field(line, key);
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw std::runtime_error(std::string("\"") + key + "\" is not a finite number");
    return v.get<double>();
}

long long Whole(const json& v, const char* key, long long lo, long long hi)
{
    // The unsigned comparison comes first because a value above the signed range would turn
    // negative in get<long long>: 18446744073709551615 would read as -1. The cast of hi needs hi
    // to be non-negative. A number written as 3.0 is a float to the parser and is refused.
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<unsigned long long>() >
                                                                 static_cast<unsigned long long>(hi)) ||
        v.get<long long>() < lo || v.get<long long>() > hi)
        throw std::runtime_error(std::string("\"") + key + "\" is not a whole number in " + std::to_string(lo) +
                                 ".." + std::to_string(hi));
    return v.get<long long>();
}

LinearWeights Weights(const json& line, const char* key)
{
    const json& o = Field(line, key);
    if (!o.is_object())
        throw std::runtime_error(std::string("\"") + key + "\" is not an object of weights");
    LinearWeights w{};
    // Goes by the program's own feature names, so a missing feature is refused while extra keys
    // and their order are ignored.
    for (int i = 0; i < kLinearFeatureCount; ++i) {
        const std::string name(kLinearFeatureNames[i]);
        const auto it = o.find(name);
        if (it == o.end() || !it->is_number() || !std::isfinite(it->get<double>()))
            throw std::runtime_error(std::string("\"") + key + "\" has no finite \"" + name + "\"");
        w[i] = it->get<double>();
    }
    return w;
}

TuneGeneration Generation(const std::string& text)
{
    const json line = json::parse(text);
    if (!line.is_object())
        throw std::runtime_error("not a generation record");
    if (!line.contains("generation"))
        throw std::runtime_error("no \"generation\"");
    TuneGeneration g;
    g.generation = static_cast<int>(Whole(line.at("generation"), "generation", 1, std::numeric_limits<int>::max()));
    const json& seeds = Field(line, "seeds");
    if (!seeds.is_array() || seeds.size() != 2)
        throw std::runtime_error("\"seeds\" is not [first, last]");
    g.firstSeed = Whole(seeds[0], "seeds", 0, 0xFFFFFFFFLL);
    // The first seed is the lower bound here, so the range cannot run backwards; a single seed,
    // first equal to last, passes.
    g.lastSeed = Whole(seeds[1], "seeds", g.firstSeed, 0xFFFFFFFFLL);
    g.best = Real(line, "best");
    g.mean = Real(line, "mean");
    g.meanWeightsScore = Real(line, "meanWeightsScore");
    g.seconds = Real(line, "seconds");
    g.bestWeights = Weights(line, "bestWeights");
    g.weights = Weights(line, "weights");
    g.sigma = Weights(line, "sigma");
    return g;
}

}  // namespace

TuneLogRead ReadTuneLog(const std::string& path)
{
    TuneLogRead read;
    int lineNumber = 0;
    try {
        const FileDescriptor fd = OpenRegularFile(path, O_RDONLY);
        LineReader reader(fd.get(), kTuneLogLineLimit);
        std::string text;
        bool whole = true;
        int run = 0, last = 0;
        // The number is raised before each read, so an exception from Next is reported under the
        // line being read.
        for (++lineNumber; reader.Next(text, whole); ++lineNumber) {
            TuneGeneration g;
            try {
                g = Generation(text);
            } catch (const std::exception& e) {
                if (!whole && lineNumber > 1) {
                    read.tornTail = true;
                    break;
                }
                throw;
            }
            // Numbers within a run must rise, so one that does not starts the next run: 1, 2, 3,
            // 1, 2 gives runs 0, 0, 0, 1, 1. As last starts at 0 and generations at 1, the first
            // record stays in run 0.
            if (g.generation <= last)
                ++run;
            last = g.generation;
            g.run = run;
            read.generations.push_back(g);
        }
    } catch (const FileRefused& e) {
        read.error = e.what();
    } catch (const std::exception& e) {
        read.error = path + ":" + std::to_string(lineNumber) + ": " +
                     (lineNumber == 1 ? std::string("not a tune log (") + e.what() + ")" : std::string(e.what()));
    }
    if (!read.error.empty())
        read.generations.clear();
    return read;
}
