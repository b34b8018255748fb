#pragma once

#include "minigames/common/HipFollowingBody.h"

namespace Fizzmoor::Common {

// The paddle box held at a player's hips in twerk-pong.
class TwerkBox : public HipFollowingBody {
public:
    static constexpr const char* kNoInputError = "No ARInput found in game scene, the TwerkBox will not work";

protected:
    const char* MissingInputError() const override { return kNoInputError; }
};

}  // namespace Fizzmoor::Common
