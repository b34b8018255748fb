/*
 * Copies a player's pose record, cloning the pose and keeping a null one null.
 */
#include "bodytracking/records/PlayerPose.h"

namespace Lumo {

std::shared_ptr<PlayerPose> PlayerPose::Clone() const {
    return std::make_shared<PlayerPose>(pose ? pose->Clone() : nullptr, frameTime, playerIndex);
}

}  // namespace Lumo
