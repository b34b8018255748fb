/*
 * Answers per-player queries on one frame's result and copies it. An absent player list counts as
 * zero players, and cloning copies the player entries while sharing the image.
 */
#include "bodytracking/records/PoseDetection.h"

#include <stdexcept>

namespace Lumo {

std::shared_ptr<PlayerPose> PoseDetection::GetPlayerPose(int playerIndex) const {
    if (playerIndex < 0) throw std::out_of_range("playerIndex");
    // The absent list is tested first because size() needs it. Null can thus mean no list, an
    // index past the end or an empty slot.
    if (!playerPoseByPlayerIndex || playerIndex >= static_cast<int>(playerPoseByPlayerIndex->size())) return nullptr;
    return (*playerPoseByPlayerIndex)[playerIndex];
}

int PoseDetection::NumOfPlayers() const {
    return playerPoseByPlayerIndex ? static_cast<int>(playerPoseByPlayerIndex->size()) : 0;
}

std::shared_ptr<PoseDetection> PoseDetection::Clone() const {
    auto clone = std::make_shared<PoseDetection>();
    if (playerPoseByPlayerIndex) {
        // Creates the list even if there is nothing to copy, so a built but empty list stays
        // distinct from an absent one.
        clone->playerPoseByPlayerIndex.emplace();
        for (const auto& entry : *playerPoseByPlayerIndex)
            clone->playerPoseByPlayerIndex->push_back(entry ? entry->Clone() : nullptr);
    }
    clone->frameSize = frameSize;
    // Copies the pointer alone, so cloning does not prolong how long the pixels stay valid.
    clone->frame = frame;
    clone->runningTimeInSeconds = runningTimeInSeconds;
    return clone;
}

}  // namespace Lumo
