/*
 * Turns beatmap text into notes or song data. Both entry points run Walk inside Reporting: Walk
 * checks the bytes, cuts the text into lines, tracks the section and hands each content line to a
 * callback, while Reporting logs an exception with the current line number and passes it on. For
 * notes, the callback maps the x position to a chart lane and looks that lane up in the table of
 * the configured format. A second pass over the finished list then marks notes that share a start
 * time.
 */
#include "buildingblocks/beatkit/BeatmapParser.h"

#include "engine/base/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace Rhythm {
namespace {

using Elements = BeatmapParser::BeatmapElements;

// Length of each table column. A chart lane at or above it has no entry, and LoadBeatmap gives its
// notes target lane -1 and no flags.
constexpr int kTableLanes = 18;
// Notes in a chart lane with this value are dropped, whereas -1 in the same column keeps the note
// with target lane -1.
constexpr int kIgnored = -2;

// Four parallel columns, all indexed by chart lane, so an entry inserted in one must be matched in
// the others.
struct LaneTable {
    std::array<int, kTableLanes> gameLane;
    std::array<NoteHitDirection, kTableLanes> direction;
    std::array<bool, kTableLanes> catchInPlace;
    std::array<bool, kTableLanes> crazy;
};

constexpr NoteHitDirection U = NoteHitDirection::Up, D = NoteHitDirection::Down, L = NoteHitDirection::Left,
                           R = NoteHitDirection::Right, N = NoteHitDirection::Undefined;

// Up to chart lane 13, four neighbouring lanes share a game lane and differ in direction: chart
// lane 6 is game lane 1, Down. Chart lanes 14 to 17 have no direction, and two of them feed each
// of game lanes 3 and 4.
constexpr LaneTable kSlash{
    {0, 0, 0, 0, kIgnored, 1, 1, 1, 1, kIgnored, 2, 2, 2, 2, 3, 3, 4, 4},
    {U, D, L, R, N, U, D, L, R, N, U, D, L, R, N, N, N, N},
    {},
    {},
};
// Only chart lane 8, which is game lane 6, is caught in place. Trailing entries left out of a
// column are false, and the empty direction column holds the enumerator of value zero.
constexpr LaneTable kCatch1{
    {0, 1, 2, kIgnored, 3, 4, 5, kIgnored, 6, -1, -1, -1, 7, 8, 9, 10, 11, 12},
    {},
    {false, false, false, false, false, false, false, false, true},
    {},
};
// Game lanes rise from 5 to 9 and then fall from 4 to 0 across the chart. Game lanes 0 to 10 are
// caught in place, while chart lanes 13 and 14 give the crazy notes of game lanes 11 and 12.
constexpr LaneTable kCatch2{
    {5, 6, 7, 8, 9, kIgnored, 4, 3, 2, 1, 0, kIgnored, 10, 11, 12, -1, -1, -1},
    {},
    {true, true, true, true, true, false, true, true, true, true, true, false, true},
    {false, false, false, false, false, false, false, false, false, false, false, false, false, true, true},
};

const LaneTable* TableOf(BeatmapFormat format) {
    switch (format) {
        case BeatmapFormat::Slash: return &kSlash;
        case BeatmapFormat::Catch1: return &kCatch1;
        case BeatmapFormat::Catch2: return &kCatch2;
    }
    // Reached when the enum holds a number outside its three members; LoadBeatmap then refuses the
    // first hit object.
    return nullptr;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// std::from_chars skips no blanks and takes no plus sign, so both are removed first: " +7 " gives
// 7. The end check refuses leftovers such as "12.5", and the error check refuses values too large
// for 32 bits.
int32_t WholeNumber(std::string_view piece, std::string_view what) {
    std::string_view digits = Trim(piece);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw std::invalid_argument(fmt::format("{} \"{}\" is not a whole number", what, piece));
    }
    return value;
}

// Works like WholeNumber, but std::from_chars also reads "inf" and "nan" here, so a caller must
// check the range of the result itself.
double Decimal(std::string_view piece, std::string_view what) {
    std::string_view digits = Trim(piece);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0.0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw std::invalid_argument(fmt::format("{} \"{}\" is not a decimal number", what, piece));
    }
    return value;
}

// Empty pieces are kept, so field positions stay fixed: "a,,b" gives three pieces. The pieces are
// views into `line` and are valid only as long as its text.
std::vector<std::string_view> Split(std::string_view line, std::string_view separators) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t at = line.find_first_of(separators, start);
        pieces.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return pieces;
}

// Refuses bytes a beatmap text never holds: control characters other than tab and line breaks,
// and malformed UTF-8.
void RequireText(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
                throw std::invalid_argument(fmt::format("byte {:#04x} at offset {} is not text", byte, i));
            }
            ++i;
            continue;
        }
        const int length = byte >= 0xF0 && byte < 0xF5 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 && byte < 0xE0 ? 2 : 0;
        // The length test comes first, so the loop below never reads past the end when the text
        // stops inside a character.
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid) throw std::invalid_argument(fmt::format("byte {:#04x} at offset {} is not UTF-8 text", byte, i));
        i += static_cast<size_t>(length);
    }
}

// Walks the non-empty lines with their section, keeping `lineNumber` (1-based) on the line read.
void Walk(std::string_view text, const std::function<void(Elements, std::string_view)>& onLine, int& lineNumber) {
    RequireText(text);
    // A byte order mark would otherwise belong to the first line and hide a "[" at its start.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Elements section = Elements::None;
    lineNumber = 1;
    size_t start = 0;
    const std::string_view separators(BeatmapParser::kSeparators, std::size(BeatmapParser::kSeparators));
    while (start <= text.size()) {
        size_t at = text.find_first_of(separators, start);
        std::string_view line = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!line.empty()) {
            if (line.front() == '[') {
                if (line.size() < 2) throw std::invalid_argument("section header \"[\" has no name");
                // Cuts the first and last characters, so "[General]" gives "General". A blank
                // after the bracket would leave "General]", which is refused as unknown.
                section = BeatmapParser::ParseSectionName(line.substr(1, line.size() - 2));
            } else {
                onLine(section, line);
            }
        }
        if (at == std::string_view::npos) break;
        // Line numbers for log lines: a line feed, or a carriage return not followed by one, ends a line.
        if (text[at] == '\n' || at + 1 >= text.size() || text[at + 1] != '\n') ++lineNumber;
        start = at + 1;
    }
}

// Key and value of a key line: the pieces before the first and second colon. False without a colon.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    std::vector<std::string_view> pieces = Split(line, ":");
    if (pieces.size() < 2) return false;
    key = pieces[0];
    value = pieces[1];
    return true;
}

// `lineNumber` is a reference that Walk advances during read(), so the handler sees the line being
// read when the exception came. The bare throw keeps the exception's type for the caller.
template <class F>
auto Reporting(std::string_view what, std::string_view name, const int& lineNumber, F&& read) {
    try {
        return read();
    } catch (const std::exception& error) {
        engine::LogError(fmt::format("BeatmapParser: {} \"{}\" refused at line {}: {}", what, name, lineNumber,
                                     error.what()));
        throw;
    }
}

}  // namespace

BeatmapParser::BeatmapElements BeatmapParser::ParseSectionName(std::string_view name) {
    static const std::map<std::string_view, BeatmapElements> kNames = {
        {"None", Elements::None},         {"General", Elements::General},
        {"Editor", Elements::Editor},     {"Metadata", Elements::Metadata},
        {"Difficulty", Elements::Difficulty}, {"Events", Elements::Events},
        {"TimingPoints", Elements::TimingPoints}, {"HitObjects", Elements::HitObjects},
    };
    auto found = kNames.find(name);
    if (found == kNames.end()) throw std::invalid_argument(fmt::format("unknown section \"{}\"", name));
    return found->second;
}

// Reads the note's avoid and hold flags, so both must be set before the call.
float BeatmapParser::ComputeDelayThresholdForPerfect(GameModeType mode, const NoteItem& note,
                                                     const BeatmapParerConfig& config) {
    if (note.isAvoidNote || note.isHoldNote) return 0.0f;
    return mode == GameModeType::Slash ? config.slashNoteDelayThresholdForPerfect
                                       : config.catchNoteDelayThresholdForPerfect;
}

// `isStrokeBeatmap` picks only the perfect window; the lane table comes from config.beatmapFormat,
// independently of it.
std::vector<NoteItem> BeatmapParser::LoadBeatmap(const TextAsset& asset, bool isStrokeBeatmap) {
    int lineNumber = 0;
    return Reporting("beatmap", asset.name, lineNumber, [&] {
        std::vector<NoteItem> notes;
        const LaneTable* table = TableOf(config.beatmapFormat);
        const GameModeType mode = isStrokeBeatmap ? GameModeType::Slash : GameModeType::Catch;
        Walk(
            asset.text,
            [&](Elements section, std::string_view line) {
                if (section == Elements::Difficulty) {
                    std::string_view key, value;
                    if (KeyValue(line, key, value) && key == "CircleSize") laneCount = WholeNumber(value, "CircleSize");
                    return;
                }
                if (section != Elements::HitObjects) return;
                // Cutting at colons as well as commas puts the end time, which a colon follows, in
                // a piece of its own at index 5.
                std::vector<std::string_view> pieces = Split(line, ",:");
                if (pieces.size() < 5) throw std::invalid_argument(fmt::format("hit object \"{}\" is too short", line));
                // Held in 64 bits so that multiplying by the lane count below cannot overflow.
                const int64_t x = WholeNumber(pieces[0], "x position");
                const int32_t time = WholeNumber(pieces[2], "start time");
                const int32_t type = WholeNumber(pieces[3], "type");
                const int32_t hitSound = WholeNumber(pieces[4], "hit sound");
                int lane = -1;
                // Scales x from a width of 512 to a lane: with 18 lanes, x 199 gives 3582 / 512 =
                // 6. An x of 512 would give 18 and is clamped to 17.
                if (laneCount > 0) lane = static_cast<int>(std::clamp<int64_t>(x * laneCount / 512, 0, laneCount - 1));
                if (lane < 0 || table == nullptr) {
                    throw std::out_of_range(fmt::format("lane {} of \"{}\" is in no lane table (lane count {})", lane,
                                                        line, laneCount));
                }
                const bool inTable = lane < kTableLanes;
                // Leaves before the hold's end time is read, so a dropped note needs none, and it
                // never counts as sharing a start time.
                if (inTable && table->gameLane[lane] == kIgnored) return;

                NoteItem note;
                note.targetLane = inTable ? table->gameLane[lane] : -1;
                note.isHoldNote = (type & 128) != 0;
                // The text holds milliseconds and the note seconds: 1500 becomes 1.5.
                note.startTimestamp = static_cast<float>(time) / 1000.0f;
                if (note.isHoldNote) {
                    if (pieces.size() < 6) throw std::invalid_argument(fmt::format("hold note \"{}\" has no end time", line));
                    note.endTimestamp = static_cast<float>(WholeNumber(pieces[5], "end time")) / 1000.0f;
                }
                // Tests a single bit, so hit sounds 2 and 10 both mark an avoid note.
                note.isAvoidNote = (hitSound & 2) != 0;
                note.isCrazyNote = inTable && table->crazy[lane];
                note.isForCatchInPlace = inTable && table->catchInPlace[lane];
                note.hitDirection = inTable ? table->direction[lane] : NoteHitDirection::Undefined;
                note.delayThresholdForPerfect = ComputeDelayThresholdForPerfect(mode, note, config);
                notes.push_back(note);
            },
            lineNumber);
        // Needs the full list, since a note's partner may come later in the file. Starts of 1.5,
        // 1.5 and 2.0 mark the first two. Exact float keys work because equal whole milliseconds
        // always convert to the same float.
        std::map<float, int> starts;
        for (const NoteItem& note : notes) ++starts[note.startTimestamp];
        for (NoteItem& note : notes) note.hasNoteWithSameTiming = starts[note.startTimestamp] >= 2;
        return notes;
    });
}

// When a key or tempo appears more than once, the last one read stays.
BeatmapParser::BeatmapMetadata BeatmapParser::BeatmapMetadata::Parse(std::string_view text, std::string_view name) {
    int lineNumber = 0;
    return Reporting("song data of", name, lineNumber, [&] {
        Parser parser;
        Walk(
            text,
            [&](Elements section, std::string_view line) {
                std::string_view key, value;
                if (section == Elements::General) {
                    if (KeyValue(line, key, value) && key == "AudioFilename") {
                        // Drops the character after the colon, the blank in "AudioFilename:
                        // song.ogg". An empty value is tested first because substr(1) would throw
                        // on it.
                        parser._audioFile = std::string(value.empty() ? value : value.substr(1));
                    }
                } else if (section == Elements::Metadata) {
                    if (!KeyValue(line, key, value)) return;
                    if (key == "Title") parser._title = value;
                    else if (key == "Artist") parser._artist = value;
                    else if (key == "Creator") parser._creator = value;
                    else if (key == "Version") parser._version = value;
                } else if (section == Elements::TimingPoints) {
                    std::vector<std::string_view> fields = Split(line, ",");
                    if (fields.size() < 2) throw std::invalid_argument(fmt::format("timing line \"{}\" is too short", line));
                    const double beatLength = Decimal(fields[1], "beat length");
                    // Negative beat lengths are inherited points (speed changes), not a tempo.
                    if (beatLength < 0.0) return;
                    // Converts milliseconds per beat to the nearest whole tempo: 500 gives 120,
                    // and 333.33 gives 180.
                    const double bpm = std::floor(60000.0 / beatLength + 0.5);
                    // A beat length of zero divides to infinity and stops here, as does "nan". The
                    // range must be checked before the cast, which is undefined for a double that
                    // does not fit the integer.
                    if (!std::isfinite(bpm) || bpm < 1.0 || bpm > 100000.0) {
                        throw std::invalid_argument(fmt::format("beat length \"{}\" gives no tempo", fields[1]));
                    }
                    parser._bpm = static_cast<int32_t>(bpm);
                }
            },
            lineNumber);
        return BeatmapMetadata{parser._audioFile, parser._title, parser._artist, parser._creator, parser._version,
                               parser._bpm};
    });
}

std::string BeatmapParser::BeatmapMetadata::ToSummaryString() const {
    return fmt::format("Audio: {0}\nTitle: {1}\nArtist: {2}\nCreator: {3}\nVersion: {4}\nBPM: {5}", audioFile, title,
                       artist, creator, version, bpm);
}

}  // namespace Rhythm
