#pragma once

#include "buildingblocks/beatkit/BeatmapInfo.h"
#include "buildingblocks/beatkit/NoteItem.h"
#include "buildingblocks/kit/TextAsset.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Rhythm {

enum class BeatmapFormat : int32_t { Slash = 0, Catch1 = 1, Catch2 = 2 };

// Reads beatmap texts: sections in square brackets, key lines ("CircleSize:4"), timing lines and
// hit-object lines ("x,y,time,type,hitSound,endTime:..."), as the multi-lane beatmap layout has
// them; every other key and section is ignored. Notes come out in file order with their game
// lane, direction, flags and perfect window for the configured format.
//
// A text that breaks the format is refused: std::invalid_argument for a section name that is not
// a BeatmapElements member, a number that is not one, a short hit-object or timing line, a hold
// note without its end time, a tempo that is zero or not finite, or bytes that are not text;
// std::out_of_range for a lane no lane table holds (hit objects before a positive "CircleSize",
// a format outside the three). LoadBeatmap and BeatmapMetadata::Parse log the refusal with the
// asset's name and line before they throw. A service: main thread or any, no scene state.
class BeatmapParser {
public:
    // Section names, spelled as in the headers.
    enum class BeatmapElements : int32_t {
        None = 0, General = 1, Editor = 2, Metadata = 3, Difficulty = 4, Events = 5, TimingPoints = 6, HitObjects = 7
    };

    struct BeatmapParerConfig {
        BeatmapFormat beatmapFormat = BeatmapFormat::Slash;
        float catchNoteDelayThresholdForPerfect = 0.15f;
        float slashNoteDelayThresholdForPerfect = 0.3f;
    };

    // The song data of a beatmap.
    struct BeatmapMetadata {
        std::string audioFile;
        std::string title;
        std::string artist;
        std::string creator;
        std::string version;
        int32_t bpm = 0;

        // The six values while a text is read.
        struct Parser {
            std::string _audioFile;
            std::string _title;
            std::string _artist;
            std::string _creator;
            std::string _version;
            int32_t _bpm = 0;
        };

        // Values the text does not give stay empty, bpm 0. Throws as the class comment says;
        // `name` only names the text in the log line.
        static BeatmapMetadata Parse(std::string_view text, std::string_view name = "");
        static BeatmapMetadata Parse(const TextAsset& asset) { return Parse(asset.text, asset.name); }
        // "Audio: {0}\nTitle: {1}\nArtist: {2}\nCreator: {3}\nVersion: {4}\nBPM: {5}".
        std::string ToSummaryString() const;

        friend bool operator==(const BeatmapMetadata&, const BeatmapMetadata&) = default;
    };

    // The line-break characters lines are cut at.
    static constexpr char kSeparators[] = {'\n', '\r'};

    // Set by a Difficulty section's "CircleSize"; kept between loads.
    int32_t laneCount = 0;
    BeatmapParerConfig config;

    void SetConfig(const BeatmapParerConfig& newConfig) { config = newConfig; }

    // The notes of `asset`, in file order; `isStrokeBeatmap` for a song's slash chart (perfect
    // windows of the Slash mode), false for its catch chart. Throws as the class comment says.
    std::vector<NoteItem> LoadBeatmap(const TextAsset& asset, bool isStrokeBeatmap);

    // 0 for an avoid or hold note, else the mode's threshold of `config`.
    static float ComputeDelayThresholdForPerfect(GameModeType mode, const NoteItem& note,
                                                 const BeatmapParerConfig& config);

    // The member of that exact name; std::invalid_argument for any other.
    static BeatmapElements ParseSectionName(std::string_view name);
};

}  // namespace Rhythm
