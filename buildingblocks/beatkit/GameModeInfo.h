#pragma once

#include "buildingblocks/beatkit/BeatmapInfo.h"
#include "engine/ui/Sprite.h"

#include <memory>
#include <string>

namespace Rhythm {

// One game mode as a menu shows it.
struct GameModeInfo {
    GameModeType type = GameModeType::Catch;
    std::shared_ptr<const engine::ui::Sprite> smallIcon;
    std::shared_ptr<const engine::ui::Sprite> bigIcon;
    std::string gameModeName;
    std::string gameSceneName;
};

}  // namespace Rhythm
