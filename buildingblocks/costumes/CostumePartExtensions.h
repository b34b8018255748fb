#pragma once

#include "buildingblocks/costumes/CostumeComponent.h"

#include <vector>

namespace Fizzmoor::Common {

class CostumePartExtensions {
public:
    // Hat, Goggles and Nose: turned with the head and mirrored for player two.
    static bool IsHeadObject(CostumeComponent::Part part);
    // The pose nodes that must all be valid for the part to be placed.
    static const std::vector<int>& RequiredNodes(CostumeComponent::Part part);
};

}  // namespace Fizzmoor::Common
