#pragma once

#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"

namespace Fizzmoor::Common {

// The ping-pong scene's end rule: once either side has more than kEndScore points, both ball
// spawners stop spawning (asked again every later frame). Main thread.
class PingPongEndGame : public engine::Component {
public:
    static constexpr int kEndScore = 5;

    engine::Ref<BazaarPartyScoreController> leftScoreboard;
    engine::Ref<BazaarPartyScoreController> rightScoreboard;
    engine::Ref<SpawnManager> leftBallSpawner;
    engine::Ref<SpawnManager> rightBallSpawner;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
