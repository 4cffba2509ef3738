// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/arena_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "lab/safe_files.h"
#include "lab/statistics.h"

// Reads arena run files back, checks them and turns results into a text table. A run file is one
// JSON record per line, a header first, then games and summaries; ReadRunLog reads it in batches,
// ReadRecords parses each batch on several threads, and the results are then taken in file order.
// Every record is checked for types and ranges before its values are copied into the RunLog. The
// header must be parsed before the other lines, since its contestant count bounds them. Beside
// this stand helpers for splitting seed ranges, comparing headers, timestamps, complete writes and
// file checksums.
SeedRange ShardOf(long long first, long long games, int index, int count)
{
    SeedRange r;
    // Multiplying before dividing makes neighbouring parts meet without gap or overlap, since one
    // part's end is the next one's start minus one. First 100, 10 games, 3 parts: 100..102,
    // 103..105, 106..109. With more parts than games some are empty, and their last is first - 1.
    r.first = first + games * index / count;
    r.last = first + games * (index + 1) / count - 1;
    return r;
}

SeedRange WholeRange(const Json& header)
{
    const long long first = header.at("seeds").at("first").get<long long>();
    // Both ends are inclusive, hence the minus one: first 5 with 3 games is 5..7.
    return {first, first + header.at("seeds").at("games").get<long long>() - 1};
}

// Takes the stored bounds as they are; CheckHeader has compared them with ShardOf for a header
// that came through ReadRunLog.
SeedRange ShardRange(const Json& header)
{
    const Json& s = header.at("shard");
    return {s.at("first").get<long long>(), s.at("last").get<long long>()};
}

// Tells which keys HeaderMismatch leaves out of its comparison; both use the same list.
bool IsInformationalHeaderKey(const std::string& key)
{
    for (const char* k : kInformationalHeaderKeys)
        if (key == k)
            return true;
    return false;
}

namespace {

// A contestant's plug-in or weights file by its name, not its folder: the
// checksum beside it says whether it is the same file.
nlohmann::json Comparable(const Json& header)
{
    // As written, so that a name that is not UTF-8 matches its replaced form in a file.
    nlohmann::json j = nlohmann::json::parse(JsonText(header));
    // Each level is tested before it is entered, so an entry of another shape stays as it is and
    // is compared whole. "/a/x.dll" and "/b/x.dll" both become "x.dll".
    if (j.contains("contestants") && j["contestants"].is_array())
        for (nlohmann::json& c : j["contestants"])
            for (const char* file : {"plugin", "weights"})
                if (c.is_object() && c.contains(file) && c[file].is_object() && c[file].contains("file") &&
                    c[file]["file"].is_string())
                    c[file]["file"] = std::filesystem::path(c[file]["file"].get<std::string>()).filename().string();
    return j;
}

std::string Abridged(const nlohmann::json& value)
{
    // The limit counts bytes: 81 bytes become the first 77 and three dots, 80 again.
    std::string text = JsonText(value);
    return text.size() <= 80 ? text : text.substr(0, 77) + "...";
}

// Holds references only, so both names must outlive it; HeaderMismatch builds one from its own
// parameters for the length of a single call.
struct Sides {
    const std::string &a, &b;  // what each side is, for the message
};

// The first leaf where a and b differ, named by its path.
std::string FirstDifference(const std::string& path, const nlohmann::json& a, const nlohmann::json& b,
                            const Sides& sides)
{
    if (a.is_object() && b.is_object()) {
        // The union of both key sets, so that a key present on one side only is found too. The set
        // is sorted, which makes the difference reported independent of the order in the files.
        std::set<std::string> keys;
        for (auto it = a.begin(); it != a.end(); ++it)
            keys.insert(it.key());
        for (auto it = b.begin(); it != b.end(); ++it)
            keys.insert(it.key());
        for (const std::string& key : keys) {
            const std::string at = path.empty() ? key : path + "." + key;
            // Must come before the at() calls below, which throw on an absent key.
            if (!a.contains(key) || !b.contains(key))
                return at + " is missing in " + (a.contains(key) ? sides.b : sides.a);
            const std::string why = FirstDifference(at, a.at(key), b.at(key), sides);
            if (!why.empty())
                return why;
        }
        return {};
    }
    if (a.is_array() && b.is_array()) {
        // Unequal lengths end the comparison here, so the loop can index both arrays with one i.
        if (a.size() != b.size())
            return path + ": " + std::to_string(a.size()) + " entries (" + sides.a + ") against " +
                   std::to_string(b.size()) + " (" + sides.b + ")";
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string why = FirstDifference(path + "[" + std::to_string(i) + "]", a[i], b[i], sides);
            if (!why.empty())
                return why;
        }
        return {};
    }
    // Reached by plain values and by pairs of different kinds, such as an object against a number,
    // which are unequal. A path reads like contestants[0].plugin.file.
    return a == b ? std::string()
                  : path + ": " + Abridged(a) + " (" + sides.a + ") against " + Abridged(b) + " (" + sides.b + ")";
}

}  // namespace

// Returns an empty string when the headers agree, otherwise one sentence naming the first
// difference. With compareShard false, headers of different parts of the same seed range can
// agree. The work is done on copies, so a and b stay untouched.
std::string HeaderMismatch(const Json& a, const Json& b, bool compareShard, const std::string& aName,
                           const std::string& bName)
{
    nlohmann::json ca = Comparable(a), cb = Comparable(b);
    for (nlohmann::json* j : {&ca, &cb}) {
        // Erasing a key that an object lacks does nothing, so older or shorter headers need no
        // test here.
        for (const char* key : kInformationalHeaderKeys)
            j->erase(key);
        if (!compareShard)
            j->erase("shard");
    }
    return FirstDifference("", ca, cb, Sides{aName, bName});
}

std::string TimestampNow()
{
    // Seconds and milliseconds come from this single reading; two readings could fall on either
    // side of a second's turn.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

// The inverse of TimestampNow: seconds since 1970 in UTC, or NaN when the text does not have that
// form. "1970-01-01T00:00:01.500Z" gives 1.5. Callers test with isnan, as NaN compares unequal
// even to itself.
double TimestampSeconds(const std::string& text)
{
    std::tm utc{};
    int millis = 0, consumed = 0;
    // %n is not counted among the seven conversions. Without the final Z all seven still succeed,
    // but %n is not reached and consumed stays 0; with text after the Z, consumed is smaller than
    // the size. The length test refuses both.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ%n", &utc.tm_year, &utc.tm_mon, &utc.tm_mday,
                    &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &millis, &consumed) != 7 ||
        consumed != static_cast<int>(text.size()))
        return std::nan("");
    // std::tm counts years from 1900 and months from 0.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    // timegm reads the fields as UTC, where mktime would apply the machine's time zone.
    return static_cast<double>(timegm(&utc)) + millis / 1000.0;
}

namespace {

// A value of a run file's record, checked for its type and range before
// use: the library's own conversions would wrap 2147483648 to -2^31 and
// read 1.5 as 1.
const Json& Field(const Json& object, const char* key)
{
    // On a value that is not an object find also gives end(), so that case ends in the same
    // message instead of a library error.
    const auto it = object.find(key);
    if (it == object.end())
        throw std::runtime_error(std::string("no \"") + key + "\"");
    return *it;
}

// Numbers are shown as they stand; anything else only by its type, as the
// text of a deeply nested value could be long.
std::string Shown(const Json& value) { return value.is_number() ? value.dump() : value.type_name(); }

// Returns the member as a whole number within lo..hi, both inclusive, or throws a message naming
// the key, the range and the value found. Callers rely on the range when they narrow the result to
// int.
long long IntegerField(const Json& object, const char* key, long long lo, long long hi)
{
    const Json& value = Field(object, key);
    bool inRange = false;
    long long n = 0;
    // Asked first because is_number_integer is true for unsigned values as well. The parser stores
    // a number without a minus sign as unsigned.
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        // The order matters: hi must not be negative before it is cast, and u must be at most hi
        // before it is cast itself. Otherwise 18446744073709551615 would turn into -1 and could
        // pass a range that includes -1.
        inRange = hi >= 0 && u <= static_cast<uint64_t>(hi) && static_cast<long long>(u) >= lo;
        n = static_cast<long long>(u);
    } else if (value.is_number_integer()) {
        n = value.get<int64_t>();
        inRange = n >= lo && n <= hi;
    }
    // Fractions, text and other types took neither branch and are refused here too; even 1.0 is,
    // as the parser stores it as a float.
    if (!inRange)
        throw std::runtime_error(std::string("\"") + key + "\" must be a whole number in " + std::to_string(lo) +
                                 ".." + std::to_string(hi) + ", not " + Shown(value));
    return n;
}

// Compares the exact stored type, so it suits objects, arrays, text and booleans; whole numbers
// have two stored types and go through IntegerField. The reference returned points into object and
// lives no longer than it.
const Json& TypedField(const Json& object, const char* key, Json::value_t type, const char* typeName)
{
    const Json& value = Field(object, key);
    if (value.type() != type)
        throw std::runtime_error(std::string("\"") + key + "\" must be " + typeName + ", not " + Shown(value));
    return value;
}

double SecondsField(const Json& object, const char* key)
{
    // Optional, unlike the fields read by IntegerField: an absent key counts as 0 seconds.
    if (!object.contains(key))
        return 0;
    const Json& value = Field(object, key);
    // The -1 makes anything but a number fail the test below, so one message covers all refusals.
    const double seconds = value.is_number() ? value.get<double>() : -1;
    if (!(seconds >= 0 && std::isfinite(seconds)))
        throw std::runtime_error(std::string("\"") + key + "\" must be a number of seconds, not " + Shown(value));
    return seconds;
}

// An optional time as TimestampNow writes it; empty when there is none.
std::string TimeField(const Json& object, const char* key)
{
    if (!object.contains(key))
        return {};
    const Json& value = Field(object, key);
    if (!value.is_string() || std::isnan(TimestampSeconds(value.get<std::string>())))
        throw std::runtime_error(std::string("\"") + key + "\" must be a UTC time as 2026-01-31T12:00:00.000Z, not " +
                                 Shown(value));
    return value.get<std::string>();
}

// The upper bound for values that are later held in an int.
constexpr long long kIntMax = std::numeric_limits<int>::max();
// The largest 32-bit seed, 4294967295; it does not fit an int, which is why seeds are carried as
// long long.
constexpr long long kLastSeed = 0xFFFFFFFFLL;

// Every value of a header that merge and the table use.
void CheckHeader(const Json& header)
{
    const Json& seeds = TypedField(header, "seeds", Json::value_t::object, "an object");
    const long long first = IntegerField(seeds, "first", 0, kLastSeed);
    const long long games = IntegerField(seeds, "games", 1, kMaxArenaGames);
    // Both values are bounded by now. One game from the last seed is allowed, two are not.
    if (first + games - 1 > kLastSeed)
        throw std::runtime_error("\"seeds\" run past the last seed, " + std::to_string(kLastSeed));
    const Json& shard = TypedField(header, "shard", Json::value_t::object, "an object");
    const long long count = IntegerField(shard, "count", 1, kIntMax);
    // count has to be read first: it bounds index, and being at least 1 it keeps ShardOf from
    // dividing by zero.
    const long long index = IntegerField(shard, "index", 0, count - 1);
    const SeedRange part = ShardOf(first, games, static_cast<int>(index), static_cast<int>(count));
    // The stored bounds must equal those computed from the seeds. last may be -1 for an empty part
    // at seed 0: one game in two parts gives part 0 the range 0..-1 and part 1 the range 0..0.
    if (IntegerField(shard, "first", 0, kLastSeed) != part.first ||
        IntegerField(shard, "last", -1, kLastSeed) != part.last)
        throw std::runtime_error("\"shard\" does not hold part " + std::to_string(index) + " of " +
                                 std::to_string(count) + " of its seeds");
    const Json& rules = TypedField(header, "rules", Json::value_t::object, "an object");
    // FormatTable reads these with get<int>, so they have to fit an int.
    for (const char* key : {"width", "height", "keepHeight", "emptyPerLine", "pieces"})
        IntegerField(rules, key, 0, kIntMax);
    TypedField(rules, "disable", Json::value_t::string, "text");
    const Json& contestants = TypedField(header, "contestants", Json::value_t::array, "a list");
    if (contestants.empty())
        throw std::runtime_error("no contestants");
    for (const Json& c : contestants) {
        if (!c.is_object())
            throw std::runtime_error("a contestant that is not an object");
        TypedField(c, "label", Json::value_t::string, "text");
        TypedField(c, "evaluator", Json::value_t::string, "text");
    }
    // Called only for its check; the value itself is not needed here.
    TimeField(header, "startTime");
}

// Records are a few levels deep; a line nested deeper is no record, and is
// refused before the parser builds (and the checks would print) it.
constexpr int kMaxNesting = 16;

// Counts brackets in the raw text, without recursion or allocation. It does not judge whether the
// text is valid JSON; unbalanced brackets are left for the parser to refuse.
bool NestedTooDeep(const std::string& line)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            // Brackets inside a string are text and must not count towards the depth.
            inString = true;
        } else if (c == '[' || c == '{') {
            // Sixteen open levels pass; the seventeenth is refused.
            if (++depth > kMaxNesting)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

// Builds a GameLine from a record's top-level members alone, which is why a record reduced by
// TopLevel is enough. Throws on the first member that is absent, of the wrong type or out of
// range.
GameLine ParseGameLine(const Json& line, int contestants)
{
    GameLine g;
    // contestants is a count: with 2, only 0 and 1 pass. The number can then index the header's
    // list.
    g.contestant = static_cast<int>(IntegerField(line, "contestant", 0, contestants - 1));
    g.seed = IntegerField(line, "seed", 0, kLastSeed);
    g.lines = static_cast<int>(IntegerField(line, "lines", 0, kIntMax));
    g.placements = static_cast<int>(IntegerField(line, "placements", 0, kIntMax));
    g.gameOver = TypedField(line, "gameOver", Json::value_t::boolean, "true or false").get<bool>();
    g.cpuSeconds = SecondsField(line, "cpuSeconds");
    return g;
}

RunLog ReadRunLog(const std::string& path, GameLines keep)
{
    const FileDescriptor fd = OpenRegularFile(path, O_RDONLY);
    return ReadRunLog(fd.get(), path, keep);
}

namespace {

// One line of a run file as a record, or why it is none. Lines are read
// in order but parsed apart from each other, so that a long run's lines
// can be parsed on several threads.
// A record's top-level members, each nested array or object left empty:
// all that a game or summary line is checked for, without building the
// board and the rest of a game line (most of the time of reading a run).
class TopLevel : public nlohmann::json_sax<Json> {
public:
    explicit TopLevel(Json& root) : root_(root) {}

    // The callbacks return true to let the parser go on; false would stop it.
    bool null() override { return Put(Json()); }
    bool boolean(bool v) override { return Put(v); }
    bool number_integer(number_integer_t v) override { return Put(v); }
    bool number_unsigned(number_unsigned_t v) override { return Put(v); }
    bool number_float(number_float_t v, const string_t&) override { return Put(v); }
    bool string(string_t& v) override { return Put(std::move(v)); }
    bool binary(binary_t&) override { return Put(Json::binary({})); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_object() override { return --depth_, true; }
    bool end_array() override { return --depth_, true; }
    bool key(string_t& k) override
    {
        // Keys deeper down are dropped, as Put drops their values.
        if (depth_ == 1)
            key_ = std::move(k);
        return true;
    }
    // Thrown on rather than answered with false, so that the parser's message reaches the catch in
    // ReadRecord and becomes the record's error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override { throw e; }

private:
    bool Put(Json&& v)
    {
        // At depth 0 the value is the whole document; at depth 1 it is a member, stored only if
        // the root is an object. Anything deeper is ignored.
        if (depth_ == 0)
            root_ = std::move(v);
        else if (depth_ == 1 && root_.is_object())
            root_[key_] = std::move(v);
        return true;
    }
    bool Open(Json&& empty)
    {
        // The empty container must be stored before the depth grows, or it would count as its own
        // content. {"seed":7,"board":[[0,1]]} leaves seed 7 and board [].
        Put(std::move(empty));
        ++depth_;
        return true;
    }

    Json& root_;
    int depth_ = 0;
    std::string key_;
};

// What a parsing thread hands back about one line. Only the members for its type are filled in,
// and none may be relied on when refused is set.
struct Record {
    enum Type { Header, Game, Summary } type = Game;
    Json j;
    GameLine game;
    double seconds = 0;
    int threads = 0;
    std::string endTime;
    bool parsed = false;  // the text was JSON
    bool headerType = false;  // a record that says it is a header
    bool refused = false;
    std::string error;    // why, when refused
};

// Failures go into r instead of being thrown: this may run on a pool thread, where an escaping
// exception would end the process. ReadRunLog decides later, in file order, what a refused line
// means.
void ReadRecord(const std::string& line, int lineNumber, int contestants, bool keepJson, Record& r)
{
    try {
        if (NestedTooDeep(line))
            throw std::runtime_error("nested more than " + std::to_string(kMaxNesting) + " levels deep");
        // The header needs the full parse because CheckHeader reads nested values. Other lines
        // need it only when the caller keeps their JSON.
        if (lineNumber == 1 || keepJson) {
            r.j = Json::parse(line);
        } else {
            TopLevel top(r.j);
            Json::sax_parse(line, &top);
        }
        r.parsed = true;
        if (!r.j.is_object())
            throw std::runtime_error("not a record");
        const std::string type = TypedField(r.j, "type", Json::value_t::string, "text").get<std::string>();
        if (lineNumber == 1 && type != "header")
            throw std::runtime_error("no header");
        if (type == "header") {
            // Set before CheckHeader, so that a header with bad contents is reported by its own
            // error and not as a file of some other kind.
            r.headerType = true;
            if (lineNumber != 1)
                throw std::runtime_error("a second header");
            CheckHeader(r.j);
            r.type = Record::Header;
        } else if (type == "game") {
            r.game = ParseGameLine(r.j, contestants);
            r.type = Record::Game;
        } else if (type == "summary") {
            r.seconds = SecondsField(r.j, "seconds");
            r.threads = r.j.contains("threads") ? static_cast<int>(IntegerField(r.j, "threads", 0, kIntMax)) : 0;
            r.endTime = TimeField(r.j, "endTime");
            r.type = Record::Summary;
        } else {
            throw std::runtime_error("unknown record type " + JsonText(r.j.at("type")));
        }
    } catch (const std::exception& e) {
        r.refused = true;
        r.error = e.what();
    }
}

struct Line {
    std::string text;
    bool whole = true;  // ended by '\n'
};

// Parses a batch of lines, numbered from firstNumber, on up to `threads` threads.
void ReadRecords(const std::vector<Line>& lines, int firstNumber, int contestants, bool keepJson,
                 std::vector<Record>& out, unsigned threads)
{
    // Sized before any thread starts: each thread then writes only its own elements, without a
    // lock and without the vector moving. It also clears the records of the previous batch.
    out.assign(lines.size(), Record{});
    auto part = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            ReadRecord(lines[i].text, firstNumber + static_cast<int>(i), contestants, keepJson, out[i]);
    };
    const size_t n = lines.size();
    // About one thread for each 256 lines, so that small batches do not pay for starting threads:
    // 100 lines use 1, 1000 lines use up to 4. The batch with the header alone stays on the
    // calling thread.
    const unsigned use = static_cast<unsigned>(std::min<size_t>(threads, n / 256 + 1));
    if (use <= 1) {
        part(0, n);
        return;
    }
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread takes part 0 itself. 1000 lines on 4 threads split at
    // 250, 500 and 750.
    for (unsigned t = 1; t < use; ++t)
        pool.emplace_back(part, n * t / use, n * (t + 1) / use);
    part(0, n / use);
    // The threads use this function's variables by reference, and the caller reads out next, so
    // all must have finished before the return.
    for (std::thread& t : pool)
        t.join();
}

// How the arena begins a run file: a first line cut short after this is a
// header cut short, anything else no run file.
constexpr const char* kHeaderStart = "{\"type\":\"header\"";

// Lines a batch holds: enough to keep every thread busy, few enough that
// the batch stays small beside the run.
constexpr size_t kBatchLines = 16384;
// Tested before each line is read, so a batch can exceed it by one line.
constexpr size_t kBatchBytes = size_t{16} << 20;

}  // namespace

// Returns the checked contents, or throws with the file's name and the line number. A last line
// cut short is no error: tornTail is set and completeBytes marks where the complete lines end.
// Which of lines and texts is filled depends on keep; games is filled in every case.
RunLog ReadRunLog(int fd, const std::string& name, GameLines keep, size_t lineLimit)
{
    // Line by line, each bounded, in batches: a long run's file need not
    // fit in memory, and a file that is no run file is refused within the
    // limit.
    LineReader reader(fd, lineLimit);
    RunLog log;
    // Bytes of the complete lines taken so far, their newlines included.
    uint64_t at = 0;
    int lineNumber = 0;
    auto refuse = [&](const std::string& why) {
        throw std::runtime_error(name + ":" + std::to_string(lineNumber) + ": " + why);
    };
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // Set from the header after the first batch. While it is 0 no game line could pass
    // ParseGameLine.
    int contestants = 0;
    std::vector<Line> batch;
    std::vector<Record> records;
    for (bool ended = false; !ended;) {
        // The header alone first: the game lines are checked against it.
        batch.clear();
        size_t bytes = 0;
        std::string readError;  // of the line after the batch
        const size_t most = lineNumber == 0 ? 1 : kBatchLines;
        while (batch.size() < most && bytes < kBatchBytes) {
            Line line;
            try {
                if (!reader.Next(line.text, line.whole)) {
                    ended = true;
                    break;
                }
            } catch (const std::exception& e) {
                // Held back until the lines already in the batch are taken: an earlier bad line is
                // reported first, and this error gets the right line number.
                readError = e.what();
                break;
            }
            bytes += line.text.size();
            // Read before line is moved into the batch.
            const bool last = !line.whole;
            batch.push_back(std::move(line));
            if (last) {
                ended = true;
                break;
            }
        }
        ReadRecords(batch, lineNumber + 1, contestants, keep == GameLines::Json, records, threads);
        for (size_t i = 0; i < batch.size(); ++i) {
            ++lineNumber;
            const Line& line = batch[i];
            Record& r = records[i];
            if (r.refused) {
                // A line cut short by a killed run: only ever the last one. A
                // header cut short leaves no run to resume.
                if (!line.whole && lineNumber > 1) {
                    // completeBytes still stands at the end of the line before, so the torn text
                    // is not counted.
                    log.tornTail = true;
                    return log;
                }
                // A first line that never claimed to be a header means another kind of file,
                // unless it is cut short and begins as the arena's header does.
                if (lineNumber == 1 && !r.headerType) {
                    if (!line.whole && !r.parsed && line.text.rfind(kHeaderStart, 0) == 0)
                        refuse("the header line is cut short: " + r.error);
                    refuse("not an arena run file (" + r.error + ")");
                }
                refuse(r.error);
            }
            if (r.type == Record::Header) {
                log.header = std::move(r.j);
                contestants = static_cast<int>(log.header.at("contestants").size());
            } else if (r.type == Record::Summary) {
                // A later summary replaces an earlier one, so the last in the file counts.
                log.seconds = r.seconds;
                log.threads = r.threads;
                log.endTime = r.endTime;
            }
            if (!line.whole) {
                if (lineNumber == 1) {
                    // The header whole but for its end: kept, and ended by
                    // whoever appends to the file.
                    log.completeBytes = line.text.size();
                    // completeBytes leaves out the newline here, as there is none yet.
                    log.headerUnended = true;
                } else {
                    // A last line whole but for its end: still torn, replayed.
                    log.tornTail = true;
                }
                return log;
            }
            // Comes after the test for a missing newline, so a torn game is never added, even if
            // its JSON is complete. lines or texts, when kept, run parallel to games.
            if (r.type == Record::Game) {
                log.games.push_back(r.game);
                if (keep == GameLines::Json)
                    log.lines.push_back(std::move(r.j));
                else if (keep == GameLines::Text)
                    log.texts.push_back(line.text);
            }
            // The 1 is the newline, which text does not hold: a header of 200 bytes and a game of
            // 50 give 201, then 252.
            at += line.text.size() + 1;
            log.completeBytes = at;
        }
        if (!readError.empty()) {
            ++lineNumber;
            refuse(readError);
        }
    }
    // Only an empty file gets here without a header, since a bad first line has thrown already.
    if (log.header.is_null())
        throw std::runtime_error(name + ": no header line");
    return log;
}

namespace {

// Pads UTF-8 text to a number of terminal columns; CJK characters take two.
std::string PadToColumns(const std::string& text, int columns)
{
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the character's length, so the loop steps from character to
        // character. Those of three or four bytes count as two columns.
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        width += length >= 3 ? 2 : 1;
        i += static_cast<size_t>(length);
    }
    // Text that is already wider is left whole. Two CJK characters are 6 bytes but 4 columns, so
    // padding to 10 adds 6 spaces; printf's %-10s counts bytes and would add 4.
    return text + std::string(static_cast<size_t>(std::max(0, columns - width)), ' ');
}

// The JSON library writes NaN as null, on which get<double> would throw; such a value prints as
// nan in the table.
double Number(const Json& j) { return j.is_number() ? j.get<double>() : std::nan(""); }

// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer output is cut at 511 characters, so text of unknown length, such as labels, is
    // appended to the table directly and not passed through here.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string Label(const Json& e)
{
    return e.at("label").get<std::string>() + " " + e.at("evaluator").get<std::string>();
}

}  // namespace

// Builds the whole table as text. Members are read with at(), so an absent one throws; those that
// only some summaries have are tested with contains first.
std::string FormatTable(const Json& header, const Json& summary)
{
    const Json& rules = header.at("rules");
    const SeedRange whole = WholeRange(header), shard = ShardRange(header);
    std::string out;
    out += Format("%lld games per evaluator, seeds %lld..%lld", shard.Count(), shard.first, shard.last);
    if (shard.first != whole.first || shard.last != whole.last)
        out += Format(" (part of %lld..%lld)", whole.first, whole.last);
    out += Format(", up to %d placements, %dx%d", rules.at("pieces").get<int>(), rules.at("width").get<int>(),
                  rules.at("height").get<int>());
    if (rules.at("keepHeight").get<int>() > 0)
        out += Format(", keep height %d (%d empty per line)", rules.at("keepHeight").get<int>(),
                      rules.at("emptyPerLine").get<int>());
    if (!rules.at("disable").get<std::string>().empty())
        out += ", without " + rules.at("disable").get<std::string>();
    if (summary.contains("threads"))
        out += Format(", %d threads", summary.at("threads").get<int>());
    if (summary.contains("seconds"))
        out += Format(", %.1f s", summary.at("seconds").get<double>());
    if (summary.contains("parts")) {
        // A merged run: no one process's threads and seconds describe it.
        out += Format(", merged from %d files, %.1f s of CPU in its games", summary.at("parts").get<int>(),
                      summary.at("cpuSeconds").get<double>());
        if (summary.contains("firstStartToLastEndSeconds"))
            out += Format(", %.1f s wall time from the first start to the last end",
                          summary.at("firstStartToLastEndSeconds").get<double>());
    }
    out += "\n";
    out += Format("%-24s %5s %9s %8s %21s %9s %7s %7s %6s %6s %12s\n", "evaluator", "games", "mean", "sd",
                  "95% interval", "median", "min", "max", "ended", "limit", "placements/s");
    for (const Json& e : summary.at("evaluators")) {
        out += PadToColumns(Label(e), 24);
        out += Format(" %5d %9.1f %8.1f   [%8.1f, %8.1f] %9.1f %7d %7d %5.0f%% %6d %12.0f\n", e.at("games").get<int>(),
                      Number(e.at("meanLines")), Number(e.at("stdDevLines")), Number(e.at("ci95Low")),
                      Number(e.at("ci95High")), Number(e.at("medianLines")), e.at("minLines").get<int>(),
                      e.at("maxLines").get<int>(), 100 * Number(e.at("gameOverShare")),
                      e.at("stoppedByLimit").get<int>(), Number(e.at("placementsPerSecond")));
    }
    out += Format("(lines per game; sd: standard deviation; ended: games over; limit: games stopped at %d "
                  "placements)\n",
                  rules.at("pieces").get<int>());
    const Json& evaluators = summary.at("evaluators");
    if (!summary.at("comparisons").empty()) {
        out += "\npaired by seed (lines of the first minus the second)\n";
        for (const Json& c : summary.at("comparisons")) {
            // a and b are positions in the evaluators list, so its order must match the one the
            // comparisons were made with.
            const Json& a = evaluators.at(c.at("a").get<size_t>());
            const Json& b = evaluators.at(c.at("b").get<size_t>());
            out += PadToColumns(a.at("label").get<std::string>() + " vs " + b.at("label").get<std::string>(), 10);
            out += Format(" %5d pairs  %+10.1f [%+10.1f, %+10.1f]  %5d W %5d L %5d T  ", c.at("pairs").get<int>(),
                          Number(c.at("meanDifference")), Number(c.at("ci95Low")), Number(c.at("ci95High")),
                          c.at("wins").get<int>(), c.at("losses").get<int>(), c.at("ties").get<int>());
            // The verdict is printed as a phrase, and only "not separated" needs "from"; the
            // others read on with "than".
            out += Label(a) + " " + c.at("verdict").get<std::string>() +
                   (c.at("verdict") == "not separated" ? " from " : " than ") + Label(b) + "\n";
        }
    }
    if (!summary.at("complete").get<bool>()) {
        out += "incomplete: seeds not played by every evaluator:";
        int shown = 0;
        for (const Json& r : summary.at("missingSeeds")) {
            // Twenty ranges are listed; a twenty-first prints the dots and ends the list.
            if (++shown > 20) {
                out += " ...";
                break;
            }
            const long long lo = r.at(0).get<long long>(), hi = r.at(1).get<long long>();
            out += lo == hi ? Format(" %lld", lo) : Format(" %lld..%lld", lo, hi);
        }
        out += "\n";
    }
    return out;
}

// Repeats write until all bytes are out, as one call may take only some of them. On false, part of
// the text may already be in the file. Empty text succeeds without a write.
bool WriteWhole(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Returns the checksum in lowercase hex, or an empty string when the file cannot be opened.
std::string FileSha256(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    char buffer[65536];
    // The last, short read sets the stream's fail state but still delivers bytes, which gcount
    // reports. A file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        EVP_DigestUpdate(ctx, buffer, static_cast<size_t>(in.gcount()));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    std::string hex;
    // Two digits for each byte, leading zero included, so the 32 bytes of SHA-256 give 64
    // characters.
    for (unsigned int i = 0; i < length; ++i)
        hex += Format("%02x", digest[i]);
    return hex;
}
