#pragma once

#include "minigames/common/HipFollowingBody.h"

namespace Fizzmoor::Common {

// The bottle at a player's hips in Bottle Waddle.
class HipBottle : public HipFollowingBody {
public:
    static constexpr const char* kNoInputError = "No ARInput found in game scene, the HipBottle will not work";

protected:
    const char* MissingInputError() const override { return kNoInputError; }
};

}  // namespace Fizzmoor::Common
