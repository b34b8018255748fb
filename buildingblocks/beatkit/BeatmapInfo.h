#pragma once

#include "buildingblocks/kit/TextAsset.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Rhythm {

enum class GameModeType : int32_t { Slash = 0, Catch = 1 };
enum class BeatmapDifficulty : int32_t { Easy = 0, Hard = 1 };

// One beatmap of a song: its catch chart and its slash chart.
struct BeatmapInfo {
    std::string id;
    // The catch chart (read with isStrokeBeatmap false).
    std::shared_ptr<TextAsset> baseBeatmap;
    // The slash chart (read with isStrokeBeatmap true).
    std::shared_ptr<TextAsset> strokeBeatmap;
    BeatmapDifficulty beatmapDifficulty = BeatmapDifficulty::Easy;
    int32_t beatmapDifficultyLevel = 0;
    GameModeType gameModeType = GameModeType::Slash;
};

}  // namespace Rhythm
