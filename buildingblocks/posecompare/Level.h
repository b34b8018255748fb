#pragma once

#include "buildingblocks/posecompare/CoachPoseConfig.h"

#include <deque>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// One level of a pose-copy game: its rounds.
struct Level {
    std::vector<std::shared_ptr<const CopyCatRoundConfig>> configs;

    // The play order of a game's rounds: level by level in list order, each level's list shuffled
    // in place first (unseeded), so its rounds come in a new order each time.
    static std::deque<std::shared_ptr<const CopyCatRoundConfig>> GenerateOrderedPoses(std::vector<Level>& levels);
};

}  // namespace Fizzmoor::Common
