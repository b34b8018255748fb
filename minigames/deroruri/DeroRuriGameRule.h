#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/scores/PointsScore.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <vector>

namespace Lumo {
struct PoseDetection;
}

namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class PartyGameCore;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::DeroRuri {

class FishSpawnManager;
class HeadNestBehaviour;
class PlayerHandColliders;
struct DeroRuriGameConfig;

// The rule of the fish-slapping game: points for both players, both launchers started at play,
// each player's hands switched on once a pose shows both their elbows and wrists, +10 a slap (5
// while the slapper is stunned), -20 for a fish on the head, one thumbnail at the first head hit.
// The core's timer ends the game. Main thread.
class DeroRuriGameRule : public engine::Component {
public:
    struct ScoreChangedEvent {
        int playerIndex = 0;
        int scoreDelta = 0;
        glm::vec3 position{0.0f};
    };

    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    std::shared_ptr<const DeroRuriGameConfig> gameConfig;
    std::array<engine::Ref<FishSpawnManager>, 2> spawnManagers;
    std::array<engine::Ref<HeadNestBehaviour>, 2> playerHeadNests;
    std::array<engine::Ref<PlayerHandColliders>, 2> playerHandColliders;
    std::array<bool, 2> playerHandsDetected{false, false};
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> playerScores;
    bool hasTakenSalientThumbnail = false;

    void OnStarted() override;
    void OnDestroyed() override;
    void SetupScoreboards();
    void SetupSpawnAttackers();
    void HandlePoseDetected(const std::shared_ptr<Lumo::PoseDetection>& detection);
    void ActivateCollidersIfNeeded(const Lumo::PoseDetection& detection, int playerIndex);
    void HandleFishSlapped(int playerIndex, glm::vec2 position);
    void HandleHeadHitByFish(int playerIndex, glm::vec2 position);
    void ScoreChangedForPlayer(const ScoreChangedEvent& e);
    void EndGame();

    // round(pointsForFishSlap x (stunnedMultiplier when stunned, else 1)), halves to even.
    static int SlapPoints(const DeroRuriGameConfig& config, bool slapperStunned);

private:
    void ObserveGameState(int state);
    const DeroRuriGameConfig& Config() const;
    engine::EventHandle poseHandle_ = 0;
    engine::Ref<Fizzmoor::Common::PartyGameCore> poseSource_;
};

}  // namespace Fizzmoor::DeroRuri
