/*
 * Builds the play queue by shuffling each level's own list and appending it, so the caller's
 * levels stay reordered, and an empty level adds nothing.
 */
#include "buildingblocks/posecompare/Level.h"

#include "foundation/util/ListExtension.h"

namespace Fizzmoor::Common {

std::deque<std::shared_ptr<const CopyCatRoundConfig>> Level::GenerateOrderedPoses(std::vector<Level>& levels) {
    std::deque<std::shared_ptr<const CopyCatRoundConfig>> ordered;
    for (Level& level : levels) {
        Extensions::ListExtension::ShuffleFromEngineRandom(level.configs);
        ordered.insert(ordered.end(), level.configs.begin(), level.configs.end());
    }
    return ordered;
}

}  // namespace Fizzmoor::Common
