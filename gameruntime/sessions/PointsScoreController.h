#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameruntime/definitions/Agent.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/scores/PointsScore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// The ready-made points rule of one player for games assembled from scene components: keeps the
// player's points, maps point levels to points and pushes every change to the side's score
// controller. It lives with the session controller, which it searches for its peers.
class PointsScoreController : public engine::Component {
public:
    int32_t initialPoints = 0;
    // Points of point levels 0 to 9.
    std::vector<int32_t> pointLevels;
    Agent player = Agent::PlayerOne;
    engine::Ref<BazaarPartyScoreController> scoreController;
    // Made at creation: the player's points, changes not animated, starting at initialPoints.
    std::shared_ptr<PointsScore> score;

    // Adds pointLevels[index]; an index past the levels logs
    // "Requested point level {0} exceeds defined range." and changes nothing.
    void UpdatePointsByIndex(int pointLevelIndex);
    void UpdatePointsByDelta(int delta);
    // Keeps the last change as it was.
    void SetPoints(int currPoint);
    const std::vector<int32_t> GetPointLevels() const { return pointLevels; }
    ObjectLabel::Key GetAgentObjectLabelEquivalent() const;
    Agent GetAgent() const { return player; }
    // This controller's points times the multiplier, added to player one's (two's) points controller
    // among the session controller's object and its children.
    void EmitValueToPlayerOneScoreController(int multiplier);
    void EmitValueToPlayerTwoScoreController(int multiplier);

    void OnCreated() override;

private:
    void EmitValueAndEmitToPlayerScore(int multiplier, Agent agent);
    void Push();
};

}  // namespace Fizzmoor::Common
