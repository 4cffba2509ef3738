// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/tune_checkpoint.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

// Why a checkpoint is refused, caught where the parse ends.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Written by TuneCheckpointText and compared by ParseTuneCheckpoint; changing it makes checkpoints
// already on disk refused.
constexpr const char* kCheckpointKind = "kravona-cli tune checkpoint";

// Looks a member up or refuses with its name. The reference points into j, so j must outlive it.
const nlohmann::json& At(const nlohmann::json& j, const std::string& key)
{
    if (!j.is_object())
        throw Refused("not an object where '" + key + "' belongs");
    const auto it = j.find(key);
    if (it == j.end())
        throw Refused("'" + key + "' is missing");
    return *it;
}

// Reads an integer within lo..hi, both included. A number written with a fraction, such as 3.0, is
// refused.
long long Integer(const nlohmann::json& j, const std::string& key, long long lo, long long hi)
{
    const nlohmann::json& v = At(j, key);
    bool inRange = false;
    long long value = 0;
    // Tested first because is_number_integer() is also true for unsigned values.
    // 9223372036854775808 fits uint64_t but not long long, so it is compared before the
    // conversion, which would change its value.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        inRange = u <= static_cast<uint64_t>(std::numeric_limits<long long>::max());
        value = inRange ? static_cast<long long>(u) : 0;
    } else if (v.is_number_integer()) {
        value = v.get<long long>();
        inRange = true;
    } else {
        throw Refused("'" + key + "' is not an integer");
    }
    if (!inRange || value < lo || value > hi)
        throw Refused("'" + key + "' is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return value;
}

// Accepts integers as well, so a weight written as 1 is read as 1.0.
double Real(const nlohmann::json& j, const std::string& key)
{
    const nlohmann::json& v = At(j, key);
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw Refused("'" + key + "' is not a finite number");
    return v.get<double>();
}

std::string Text(const nlohmann::json& j, const std::string& key)
{
    const nlohmann::json& v = At(j, key);
    if (!v.is_string())
        throw Refused("'" + key + "' is not a string");
    return v.get<std::string>();
}

LinearWeights WeightsFrom(const nlohmann::json& j, const std::string& key)
{
    const nlohmann::json& o = At(j, key);
    // The count is checked as well as each name below, so an object with an extra, unknown feature
    // is refused rather than read in part.
    if (!o.is_object() || o.size() != static_cast<size_t>(kLinearFeatureCount))
        throw Refused("'" + key + "' does not hold one weight per feature");
    LinearWeights w{};
    for (int i = 0; i < kLinearFeatureCount; ++i)
        w[i] = Real(o, std::string(kLinearFeatureNames[i]));
    if (const std::string problem = TuneWeightsProblem(key, w); !problem.empty())
        throw Refused(problem);
    return w;
}

// Upper bound for the fields held as int, so that the casts in ReadConfig lose nothing.
constexpr int kIntLimit = std::numeric_limits<int>::max();

// Fills c field by field, so a refusal partway leaves the earlier fields changed. checkConfig runs
// last, when it can see the whole configuration, and refuses by throwing.
void ReadConfig(const nlohmann::json& j, TuneConfig& c, const TuneConfigCheck& checkConfig)
{
    c.population = static_cast<int>(Integer(j, "population", 0, kIntLimit));
    c.generations = static_cast<int>(Integer(j, "generations", 0, kIntLimit));
    c.games = static_cast<int>(Integer(j, "games", 0, kIntLimit));
    c.pieces = static_cast<int>(Integer(j, "pieces", 0, kIntLimit));
    c.seed = Integer(j, "seed", 0, 0xFFFFFFFFLL);
    c.eliteShare = Real(j, "eliteShare");
    c.sigma = Real(j, "sigma");
    c.noise = Real(j, "noise");
    c.start = Text(j, "start");
    c.out = Text(j, "out");
    c.log = Text(j, "log");
    c.game.width = static_cast<int>(Integer(j, "width", 0, kIntLimit));
    c.game.height = static_cast<int>(Integer(j, "height", 0, kIntLimit));
    c.game.keepHeight = static_cast<int>(Integer(j, "keepHeight", 0, kIntLimit));
    c.game.emptyPerLine = static_cast<int>(Integer(j, "emptyPerLine", 0, kIntLimit));
    c.game.disable = Text(j, "disable");
    c.game.showInterval = static_cast<int>(Integer(j, "showInterval", 0, kIntLimit));
    // Plugins are not part of the checkpoint; any that c held before are dropped.
    c.game.plugins.clear();
    if (checkConfig)
        checkConfig(c);
}

// Needs the configuration read first: c bounds the generation and gives the expected shape of the
// table of games. A generation equal to c.generations is accepted.
void ReadState(const nlohmann::json& j, const TuneConfig& c, TuneState& s)
{
    s.generation = static_cast<int>(Integer(j, "generation", 0, c.generations));
    s.seconds = Real(j, "seconds");
    if (s.seconds < 0)
        throw Refused("'seconds' is negative");
    s.mean = WeightsFrom(j, "mean");
    s.sigma = WeightsFrom(j, "sigma");
    for (double v : s.sigma)
        if (v < 0)
            throw Refused("'sigma' holds a negative spread");
    // A placement clears at most four lines.
    const long long mostLines = 4LL * c.pieces;
    const nlohmann::json& lines = At(j, "lines");
    // Comparing with the rows actually present before assigning means a huge population with a
    // short table is refused without allocating for it.
    if (!lines.is_array() || lines.size() != static_cast<size_t>(c.population))
        throw Refused("'lines' does not hold one row per candidate (" + std::to_string(c.population) + ")");
    s.lines.assign(static_cast<size_t>(c.population), {});
    for (size_t k = 0; k < lines.size(); ++k) {
        const nlohmann::json& row = lines[k];
        if (!row.is_array() || row.size() != static_cast<size_t>(c.games))
            throw Refused("'lines' row " + std::to_string(k) + " does not hold one count per game (" +
                             std::to_string(c.games) + ")");
        std::vector<long long>& out = s.lines[k];
        out.reserve(row.size());
        for (const nlohmann::json& v : row) {
            // With 500 pieces mostLines is 2000: -1 and 2000 pass, 2001 is refused, and 3.5 or a
            // string leaves n at -2 and is refused too.
            long long n = -2;  // refused unless an integer in range
            // Compared as unsigned, since a value beyond long long could turn negative when
            // converted and pass as -1.
            if (v.is_number_unsigned())
                n = v.get<uint64_t>() <= static_cast<uint64_t>(mostLines) ? v.get<long long>() : -2;
            else if (v.is_number_integer())
                n = v.get<long long>();
            if (n < -1 || n > mostLines)
                throw Refused("'lines' row " + std::to_string(k) + " holds a count outside -1.." +
                                 std::to_string(mostLines));
            out.push_back(n);
        }
    }
}

}  // namespace

// Returns an empty string when all weights are within the limit, else a message for the first that
// is not, led by what.
std::string TuneWeightsProblem(const std::string& what, const LinearWeights& w)
{
    // The negated comparison also catches NaN, for which <= is false; testing with > would let it
    // through.
    for (int i = 0; i < kLinearFeatureCount; ++i)
        if (!(std::fabs(w[i]) <= kTuneWeightLimit))
            return what + ": " + std::string(kLinearFeatureNames[i]) + " is not a number within -1e150..1e150";
    return {};
}

// Uses the feature names as keys, the ones WeightsFrom looks up, and keeps them in feature order.
nlohmann::ordered_json WeightsJson(const LinearWeights& w)
{
    nlohmann::ordered_json j;
    for (int i = 0; i < kLinearFeatureCount; ++i)
        j[std::string(kLinearFeatureNames[i])] = w[i];
    return j;
}

// Writes what ParseTuneCheckpoint reads, so a key added or renamed here must change in ReadConfig
// or ReadState as well. All but the table of games goes through the JSON library.
std::string TuneCheckpointText(const TuneConfig& c, const TuneState& s)
{
    const GameOptions& g = c.game;
    nlohmann::ordered_json j;
    j["kind"] = kCheckpointKind;
    j["config"] = {{"population", c.population}, {"generations", c.generations}, {"games", c.games},
                   {"pieces", c.pieces},         {"seed", c.seed},               {"eliteShare", c.eliteShare},
                   {"sigma", c.sigma},           {"noise", c.noise},             {"start", c.start},
                   {"out", c.out},               {"log", c.log},                 {"width", g.width},
                   {"height", g.height},         {"keepHeight", g.keepHeight},   {"emptyPerLine", g.emptyPerLine},
                   {"disable", g.disable},       {"showInterval", g.showInterval}};
    j["generation"] = s.generation;
    j["seconds"] = s.seconds;
    j["mean"] = WeightsJson(s.mean);
    j["sigma"] = WeightsJson(s.sigma);
    // The table of games is written here, a row a line, rather than built as
    // a JSON value of its own: a million values would take ten times the
    // memory, and the library cannot always report running out of it.
    std::string text = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);  // paths may not be UTF-8
    text.pop_back();  // the closing brace
    // An estimate from the first row, at 12 characters a count and 8 a row: 50 rows of 100 games
    // reserve 50 * 1208 + 32 = 60432 characters beyond the text so far. Longer text still fits, at
    // the cost of growing again.
    text.reserve(text.size() + s.lines.size() * (s.lines.empty() ? 0 : s.lines[0].size() * 12 + 8) + 32);
    // The text now ends with the newline that stood before the brace, so the comma gets a line of
    // its own, which JSON allows.
    text += ",\n \"lines\": [";
    // The longest long long, with its sign, takes 20 characters, so to_chars has room for any
    // count.
    char number[24];
    for (size_t k = 0; k < s.lines.size(); ++k) {
        text += k == 0 ? "\n  [" : ",\n  [";
        for (size_t g = 0; g < s.lines[k].size(); ++g) {
            if (g > 0)
                text += ',';
            const auto end = std::to_chars(number, number + sizeof number, s.lines[k][g]).ptr;
            text.append(number, end);
        }
        text += ']';
    }
    // Puts back the brace removed above; without rows the table closes on the same line as an
    // empty array.
    text += s.lines.empty() ? "]\n}\n" : "\n ]\n}\n";
    return text;
}

// Returns false with the reason in error when the text is refused; c and s may then be partly
// filled and should not be used. Exceptions that neither handler names, such as std::bad_alloc,
// reach the caller.
bool ParseTuneCheckpoint(std::string_view text, TuneConfig& c, TuneState& s, std::string& error,
                         const TuneConfigCheck& checkConfig)
{
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        // value() throws on anything but an object, hence the order of the tests. A kind that is
        // not a string also makes it throw, and is reported as unreadable.
        if (!j.is_object() || j.value("kind", "") != kCheckpointKind)
            throw Refused("not a tune checkpoint");
        // The configuration comes first because ReadState checks the state against it.
        ReadConfig(At(j, "config"), c, checkConfig);
        ReadState(j, c, s);
        return true;
    } catch (const nlohmann::json::exception& e) {
        // The library's exceptions do not derive from std::runtime_error, so they need a handler
        // of their own.
        error = std::string("not a readable checkpoint: ") + e.what();
    } catch (const std::runtime_error& e) {  // Refused, or checkConfig's refusal
        error = e.what();
    }
    return false;
}
