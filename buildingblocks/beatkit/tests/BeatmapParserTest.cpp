/*
 * Feeds small in-memory beatmaps and one fixture file to the note reader and the song-data reader,
 * then compares what they return or how they refuse. Most tests go the same way: a text is built
 * from hit-object lines, wrapped in a TextAsset, given to a BeatmapParser, and the resulting notes
 * are checked by index. The parser keeps its configuration and lane count between loads, so tests
 * make a new one wherever earlier state could hide a result. Refusals are checked twice, by the
 * exception thrown and by the error written to a LogCapture that must exist before the load.
 */
#include "buildingblocks/beatkit/BeatmapParser.h"

#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Rhythm {
namespace {

using Dir = NoteHitDirection;

// Without JH_SOURCE_DIR the path is relative to the working directory, so the tests must then be
// started from the source root.
std::filesystem::path BeatmapParserDataFolder() {
    const char* source = std::getenv("JH_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "buildingblocks/beatkit/tests/data";
}

TextAsset Asset(std::string text, std::string name = "test beatmap") { return TextAsset{std::move(name), std::move(text)}; }

// A beatmap of `laneCount` lanes with the given hit-object lines.
TextAsset Chart(int laneCount, const std::vector<std::string>& hitObjects) {
    std::string text = "[Difficulty]\nCircleSize:" + std::to_string(laneCount) + "\n[HitObjects]\n";
    for (const std::string& line : hitObjects) text += line + "\n";
    return Asset(text);
}

// The x position of a beatmap lane's centre.
int LaneX(int lane, int laneCount) { return (2 * lane + 1) * 512 / (2 * laneCount); }

// The lane is decided by x alone in these tests; the second field is the constant 192. For example
// Note(64, 500) gives "64,192,500,1,0,0:0:0:0:".
std::string Note(int x, int timeMs, int type = 1, int hitSound = 0) {
    return std::to_string(x) + ",192," + std::to_string(timeMs) + "," + std::to_string(type) + "," +
           std::to_string(hitSound) + ",0:0:0:0:";
}

TEST(BeatmapParserTest, CrLfAndLfFilesGiveTheSameNotesInFileOrder) {
    std::shared_ptr<TextAsset> lf = TextAsset::Load(BeatmapParserDataFolder() / "four-lanes.txt");
    ASSERT_NE(lf, nullptr);
    // The CR LF copy below is made by inserting a CR before each LF. A fixture that already held
    // CRs would end up with doubled ones, and the two texts would no longer differ in line ends
    // alone.
    ASSERT_EQ(lf->text.find('\r'), std::string::npos) << "the fixture is stored with LF line ends";
    TextAsset crlf = *lf;
    crlf.text.clear();
    for (char c : lf->text) {
        if (c == '\n') crlf.text += '\r';
        crlf.text += c;
    }

    BeatmapParser parser;
    parser.SetConfig({BeatmapFormat::Catch1, 0.15f, 0.3f});
    std::vector<NoteItem> fromLf = parser.LoadBeatmap(*lf, false);
    // A second parser with the same settings keeps the lane count found in the first load from
    // reaching this one.
    BeatmapParser other;
    other.SetConfig({BeatmapFormat::Catch1, 0.15f, 0.3f});
    std::vector<NoteItem> fromCrLf = other.LoadBeatmap(crlf, false);
    EXPECT_EQ(fromLf, fromCrLf);
    EXPECT_EQ(parser.laneCount, 4);

    // Four lanes: x 64, 192, 320, 448 are beatmap lanes 0..3 (Catch1: 0, 1, 2, ignored).
    ASSERT_EQ(fromLf.size(), 4u);
    EXPECT_FLOAT_EQ(fromLf[0].startTimestamp, 0.5f);
    EXPECT_EQ(fromLf[0].targetLane, 0);
    EXPECT_EQ(fromLf[1].targetLane, 1);
    EXPECT_EQ(fromLf[2].targetLane, 2);
    // Lane 2 is an ordinary lane in Catch1, so the avoid flag comes from the hit object itself and
    // not from the lane table.
    EXPECT_TRUE(fromLf[2].isAvoidNote);
    EXPECT_FLOAT_EQ(fromLf[3].startTimestamp, 2.5f) << "the hold note on lane 3 is dropped";
}

TEST(BeatmapParserTest, LaneTablesOfEachFormat) {
    struct Lane {
        // An ignored lane yields no note at all, whereas -1 in the tables below yields a note that
        // belongs to no game lane. The two must stay apart, because the loop checks the first by
        // an empty result and the second by the value.
        std::optional<int> gameLane;  // nullopt: the lane is ignored
        Dir direction;
        bool catchInPlace;
        bool crazy;
    };
    constexpr Dir U = Dir::Up, D = Dir::Down, L = Dir::Left, R = Dir::Right, N = Dir::Undefined;
    const std::nullopt_t X = std::nullopt;
    struct Case {
        const char* name;
        BeatmapFormat format;
        std::vector<Lane> lanes;  // beatmap lanes 0..17
    };
    // Each row is game lane, direction, catch in place, crazy, and its position in the list is the
    // beatmap lane. In Slash, for instance, row 6 reads {1, D, 0, 0}: beatmap lane 6 is game lane
    // 1 hit downwards.
    const Case cases[] = {
        {"Slash", BeatmapFormat::Slash,
         {{0, U, 0, 0}, {0, D, 0, 0}, {0, L, 0, 0}, {0, R, 0, 0}, {X, N, 0, 0}, {1, U, 0, 0}, {1, D, 0, 0}, {1, L, 0, 0},
          {1, R, 0, 0}, {X, N, 0, 0}, {2, U, 0, 0}, {2, D, 0, 0}, {2, L, 0, 0}, {2, R, 0, 0}, {3, N, 0, 0}, {3, N, 0, 0},
          {4, N, 0, 0}, {4, N, 0, 0}}},
        {"Catch1", BeatmapFormat::Catch1,
         {{0, N, 0, 0}, {1, N, 0, 0}, {2, N, 0, 0}, {X, N, 0, 0}, {3, N, 0, 0}, {4, N, 0, 0}, {5, N, 0, 0}, {X, N, 0, 0},
          {6, N, 1, 0}, {-1, N, 0, 0}, {-1, N, 0, 0}, {-1, N, 0, 0}, {7, N, 0, 0}, {8, N, 0, 0}, {9, N, 0, 0},
          {10, N, 0, 0}, {11, N, 0, 0}, {12, N, 0, 0}}},
        {"Catch2", BeatmapFormat::Catch2,
         {{5, N, 1, 0}, {6, N, 1, 0}, {7, N, 1, 0}, {8, N, 1, 0}, {9, N, 1, 0}, {X, N, 0, 0}, {4, N, 1, 0}, {3, N, 1, 0},
          {2, N, 1, 0}, {1, N, 1, 0}, {0, N, 1, 0}, {X, N, 0, 0}, {10, N, 1, 0}, {11, N, 0, 1}, {12, N, 0, 1},
          {-1, N, 0, 0}, {-1, N, 0, 0}, {-1, N, 0, 0}}},
    };
    for (const Case& c : cases) {
        // The loop below indexes the rows with 0 to 17, so a table that is too short has to stop
        // the test here.
        ASSERT_EQ(c.lanes.size(), 18u) << c.name;
        for (int lane = 0; lane < 18; ++lane) {
            BeatmapParser parser;
            parser.SetConfig({c.format, 0.15f, 0.3f});
            // One note in the middle of the lane keeps clear of rounding at the lane borders: lane
            // 4 of 18 gets x = 9 * 512 / 36 = 128, and 128 * 18 / 512 = 4.5 falls back to lane 4.
            std::vector<NoteItem> notes = parser.LoadBeatmap(Chart(18, {Note(LaneX(lane, 18), 1000)}), true);
            const Lane& want = c.lanes[static_cast<size_t>(lane)];
            const std::string where = std::string(c.name) + " lane " + std::to_string(lane);
            if (!want.gameLane) {
                EXPECT_TRUE(notes.empty()) << where;
                continue;
            }
            ASSERT_EQ(notes.size(), 1u) << where;
            EXPECT_EQ(notes[0].targetLane, *want.gameLane) << where;
            EXPECT_EQ(notes[0].hitDirection, want.direction) << where;
            EXPECT_EQ(notes[0].isForCatchInPlace, want.catchInPlace) << where;
            EXPECT_EQ(notes[0].isCrazyNote, want.crazy) << where;
        }
    }

    // Beyond the table (more than 18 lanes): no game lane, no flags.
    BeatmapParser wide;
    wide.SetConfig({BeatmapFormat::Catch2, 0.15f, 0.3f});
    // With 20 lanes x 511 lies in lane 19 (511 * 20 / 512 = 19.96), past the last table entry at
    // 17. The note is kept and not dropped.
    std::vector<NoteItem> beyond = wide.LoadBeatmap(Chart(20, {Note(511, 1000)}), false);
    ASSERT_EQ(beyond.size(), 1u);
    EXPECT_EQ(beyond[0].targetLane, -1);
    EXPECT_FALSE(beyond[0].isForCatchInPlace || beyond[0].isCrazyNote);
}

TEST(BeatmapParserTest, SlashEdgesOfThePlayfieldAndSharedTimings) {
    BeatmapParser parser;
    // No configuration is set, so this also relies on Slash being the parser's default. The five
    // notes become four, which moves the indices: x 142 (142 * 18 / 512 = 4.99, lane 4) disappears
    // and notes[1] is the one at x 511.
    std::vector<NoteItem> notes =
        parser.LoadBeatmap(Chart(18, {Note(0, 1000), Note(142, 1000), Note(511, 1000), Note(-40, 2000), Note(900, 3000)}), true);
    ASSERT_EQ(notes.size(), 4u) << "x 142 is lane 4, which Slash ignores";
    EXPECT_EQ(notes[0].targetLane, 0);
    EXPECT_EQ(notes[0].hitDirection, Dir::Up);
    EXPECT_EQ(notes[1].targetLane, 4);
    EXPECT_EQ(notes[1].hitDirection, Dir::Undefined);
    EXPECT_TRUE(notes[0].hasNoteWithSameTiming && notes[1].hasNoteWithSameTiming) << "x 0 and x 511 both start at 1 s";
    EXPECT_EQ(notes[2].targetLane, 0) << "x below 0 is clamped to the first lane";
    EXPECT_EQ(notes[3].targetLane, 4) << "x beyond 511 is clamped to the last lane";
    EXPECT_FALSE(notes[2].hasNoteWithSameTiming || notes[3].hasNoteWithSameTiming);
}

// The type and hit-sound fields are read as bits: 128 marks a hold note and 2 an avoid note,
// whatever other bits are set. So 129 (128 + 1) is still a hold note and 10 (2 + 8) still an avoid
// note.
TEST(BeatmapParserTest, HoldAndAvoidNotesHaveNoPerfectWindowAndOthersTheModesThreshold) {
    struct Case {
        const char* name;
        std::string line;
        bool stroke;
        bool hold;
        bool avoid;
        float end;
        // For plain notes the second argument of LoadBeatmap chooses between the two configured
        // thresholds: false takes the first (0.15 by default), true the second (0.3).
        float threshold;
    };
    const Case cases[] = {
        {"hold 1000..1500", "0,192,1000,128,0,1500:0:0:0:0:", false, true, false, 1.5f, 0.0f},
        {"avoid note", Note(0, 1000, 1, 2), false, false, true, 0.0f, 0.0f},
        {"avoid bit among other hit sounds", Note(0, 1000, 1, 2 | 8), true, false, true, 0.0f, 0.0f},
        {"plain note of a catch chart", Note(0, 1000), false, false, false, 0.0f, 0.15f},
        {"plain note of a slash chart", Note(0, 1000), true, false, false, 0.0f, 0.3f},
        {"hold bit among other type bits", "0,192,1000,129,0,1500:0:0:0:0:", false, true, false, 1.5f, 0.0f},
    };
    for (const Case& c : cases) {
        BeatmapParser parser;
        std::vector<NoteItem> notes = parser.LoadBeatmap(Chart(4, {c.line}), c.stroke);
        ASSERT_EQ(notes.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(notes[0].startTimestamp, 1.0f) << c.name;
        EXPECT_EQ(notes[0].isHoldNote, c.hold) << c.name;
        EXPECT_EQ(notes[0].isAvoidNote, c.avoid) << c.name;
        EXPECT_FLOAT_EQ(notes[0].endTimestamp, c.end) << c.name;
        EXPECT_FLOAT_EQ(notes[0].delayThresholdForPerfect, c.threshold) << c.name;
    }
    BeatmapParser custom;
    // Both thresholds differ from the defaults, so 0.05 can only come from the first configured
    // value.
    custom.SetConfig({BeatmapFormat::Slash, 0.05f, 0.2f});
    EXPECT_FLOAT_EQ(custom.LoadBeatmap(Chart(4, {Note(0, 1000)}), false)[0].delayThresholdForPerfect, 0.05f);
}

TEST(BeatmapParserTest, LaneCountIsKeptBetweenLoadsAndAFreshReaderWithoutOneRefusesNotes) {
    BeatmapParser parser;
    // A chart without hit objects is valid and still sets the lane count to 18.
    parser.LoadBeatmap(Chart(18, {}), true);
    // This text has no CircleSize. With 18 lanes kept, x 511 is lane 17 and so game lane 4; a
    // count of 4 would have put it in lane 3 and game lane 0.
    std::vector<NoteItem> notes = parser.LoadBeatmap(Asset("[HitObjects]\n" + Note(511, 1000) + "\n"), true);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].targetLane, 4) << "lane 17 of the previous load's 18";

    engine::testing::LogCapture log;
    BeatmapParser fresh;
    EXPECT_THROW(fresh.LoadBeatmap(Asset("[HitObjects]\n" + Note(0, 1000) + "\n", "no-lanes"), true), std::out_of_range);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "BeatmapParser: beatmap \"no-lanes\" refused at line 2"), 1);
}

TEST(BeatmapParserTest, SongDataComesFromGeneralMetadataAndTheLastTimingLine) {
    std::shared_ptr<TextAsset> file = TextAsset::Load(BeatmapParserDataFolder() / "four-lanes.txt");
    ASSERT_NE(file, nullptr);
    BeatmapParser::BeatmapMetadata song = BeatmapParser::BeatmapMetadata::Parse(*file);
    EXPECT_EQ(song.ToSummaryString(),
              "Audio: four-lanes.wav\nTitle: Hop Along\nArtist: The Test Band\nCreator: beatkit tests\nVersion: Easy\n"
              "BPM: 120");

    // Two timing lines with different tempos, 120 and 150, show which of them wins. The sections
    // also come in another order than in a full beatmap, which the reader accepts.
    BeatmapParser::BeatmapMetadata last =
        BeatmapParser::BeatmapMetadata::Parse("[TimingPoints]\n0,500,4\n8000,400,4\n[Metadata]\nTitle:Ten: the remix\n");
    EXPECT_EQ(last.bpm, 150) << "60000 / 400 + 0.5 = 150.5, whole part 150";
    EXPECT_EQ(last.title, "Ten") << "a value ends at its first colon";
    EXPECT_EQ(last.audioFile, "");
    // Text before the first section header is tolerated, and a beatmap without timing lines has
    // tempo 0 instead of being refused.
    EXPECT_EQ(BeatmapParser::BeatmapMetadata::Parse("osu\n[Events]\n").bpm, 0);
}

TEST(BeatmapParserTest, SectionNamesMustBeSpelledExactly) {
    EXPECT_EQ(BeatmapParser::ParseSectionName("HitObjects"), BeatmapParser::BeatmapElements::HitObjects);
    engine::testing::LogCapture log;
    // Wrong case, an unknown name, an empty name, a missing bracket and a leading space are
    // refused alike, by both readers.
    for (const char* header : {"[hitobjects]", "[Colours]", "[]", "[", "[ HitObjects]"}) {
        BeatmapParser parser;
        const std::string text = std::string("[Difficulty]\nCircleSize:4\n") + header + "\n" + Note(0, 1000) + "\n";
        EXPECT_THROW(parser.LoadBeatmap(Asset(text), true), std::invalid_argument) << header;
        EXPECT_THROW(BeatmapParser::BeatmapMetadata::Parse(text), std::invalid_argument) << header;
    }
    // Five headers times two readers give ten errors, and the header is the third line of each
    // text.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "at line 3"), 10);
}

// Broken files are refused with an error naming the file; nothing is returned and nothing crashes.
TEST(BeatmapParserTest, BrokenBeatmapsAreRefusedWithALoggedError) {
    // This start is valid for both readers, so a case that appends to it is refused for the
    // appended line alone.
    const std::string head = "[Difficulty]\nCircleSize:4\n[TimingPoints]\n0,500,4\n[HitObjects]\n";
    std::string binary = "[General]\nAudioFilename: a.wav\n";
    // The bytes follow from the index, so each run tests the same data. The first is a zero byte,
    // which appending character by character keeps in the string.
    for (int i = 0; i < 64; ++i) binary += static_cast<char>((i * 37) & 0xFF);
    struct Case {
        const char* name;
        std::string text;
        bool notes;     // the note reader refuses it
        bool songData;  // the song-data reader refuses it
    };
    // The two flags differ because each reader checks only what it uses: bad hit objects and lane
    // counts do not disturb the song data, and bad timing lines do not disturb the notes. A beat
    // length of 200000 gives 60000 / 200000 + 0.5 = 0.8, whole part 0, and is therefore refused.
    const Case cases[] = {
        {"cut inside a hit object", head + Note(0, 500) + "\n64,192,10", true, false},
        {"cut inside a section header", "[Difficulty]\nCircleSize:4\n[HitOb", true, true},
        {"binary bytes", binary, true, true},
        {"invalid UTF-8", head + "\xC3\x28\n", true, true},
        {"decimal lane count", "[Difficulty]\nCircleSize:4.5\n", true, false},
        {"start time not a number", head + "0,192,soon,1,0,0:0:0:0:\n", true, false},
        {"hold note without its end time", head + "0,192,1000,128,0\n", true, false},
        {"short timing line", "[TimingPoints]\n500\n", false, true},
        {"beat length not a number", "[TimingPoints]\n0,fast,4\n", false, true},
        {"beat length 0", "[TimingPoints]\n0,0,4\n", false, true},
        {"tempo rounds to 0", "[TimingPoints]\n0,200000,4\n", false, true},
        {"beat length not finite", "[TimingPoints]\n0,inf,4\n", false, true},
    };
    for (const Case& c : cases) {
        // A new capture for each case makes the expected count of 1 apply to that case alone. Both
        // readers log into it, but with different message starts, so neither is counted for the
        // other.
        engine::testing::LogCapture log;
        BeatmapParser parser;
        if (c.notes) {
            EXPECT_ANY_THROW(parser.LoadBeatmap(Asset(c.text, "broken"), false)) << c.name;
            EXPECT_EQ(log.Count(engine::LogLevel::Error, "BeatmapParser: beatmap \"broken\" refused at line"), 1) << c.name;
        } else {
            EXPECT_NO_THROW(parser.LoadBeatmap(Asset(c.text, "broken"), false)) << c.name;
        }
        if (c.songData) {
            EXPECT_ANY_THROW(BeatmapParser::BeatmapMetadata::Parse(c.text, "broken")) << c.name;
            EXPECT_EQ(log.Count(engine::LogLevel::Error, "BeatmapParser: song data of \"broken\" refused"), 1) << c.name;
        } else {
            EXPECT_NO_THROW(BeatmapParser::BeatmapMetadata::Parse(c.text, "broken")) << c.name;
        }
    }

    // Inherited timing points (negative beat lengths) change speed, not tempo: they are skipped.
    EXPECT_EQ(BeatmapParser::BeatmapMetadata::Parse("[TimingPoints]\n0,500,4\n100,-50,4\n").bpm, 120);

    // A format value outside the three maps no lane.
    BeatmapParser parser;
    // The cast makes a value that none of the named formats has. The failure must be an exception,
    // not a note with a made-up lane.
    parser.SetConfig({static_cast<BeatmapFormat>(7), 0.15f, 0.3f});
    EXPECT_THROW(parser.LoadBeatmap(Chart(4, {Note(0, 1000)}), true), std::out_of_range);
}

}  // namespace
}  // namespace Rhythm
