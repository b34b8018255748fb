#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/copycat/CopyCatGameConfig.h"

#include <glm/vec3.hpp>

#include <array>
#include <memory>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class PartyGameCore;
class PointsScore;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::CopyCat {

class CopyCatStage;

// The pose-copy game's scores: one point per round won, shown where each player's score pops
// up; at Ending it freezes the stage and removes itself. Main thread.
class CopyCatGameRule : public engine::Component {
public:
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    std::shared_ptr<const CopyCatGameConfig> gameConfig;
    engine::Ref<CopyCatStage> stage;
    std::array<engine::Ref<engine::GameObject>, 2> playerPopScorePositions;
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> playerScores;

    void OnStarted() override;
    void OnDestroyed() override;
    void SetupScoreboards();
    void HandleScoreUpdated(int playerIndex, int delta);
    void EndGame();

private:
    int64_t stageHandle_ = 0;
    engine::Ref<CopyCatStage> stageSource_;
};

}  // namespace Fizzmoor::CopyCat
