#pragma once

#include "buildingblocks/spawning/ScoreChangedEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "gameruntime/scores/LivesScore.h"
#include "minigames/vovivovivovize/RocketAttackerSpawnManager.h"
#include "minigames/vovivovivovize/RocketWranglerGameConfig.h"

#include <array>
#include <memory>
#include <optional>

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine
namespace Lumo {
class PoseDetection;
}
namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class HealthBarController;
class PartyGameCore;
class PoseFollower;
class TimeController;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::RocketWrangler {

// The dodging game: both players start with the same lives, each player's spawner fires rockets at
// that player's body points from play on, a rocket that reaches its marker costs a life, and the
// game ends when a player has no lives left or the rule's countdown runs out. The lives are the
// scores. Runs inside the scene's PartyGameCore, on the main thread.
class RocketWranglerGameRule : public engine::Component {
public:
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    // The countdown; the scene hands the rule its HUD timer, started at play with gameDuration.
    engine::Ref<Fizzmoor::Common::TimeController> timeController;
    std::shared_ptr<engine::AudioClip> endGameAudio;
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<const RocketWranglerGameConfig> gameConfig;
    std::optional<engine::Prefab> rocketTemplate;
    engine::Ref<Fizzmoor::Common::PoseFollower> player1PoseFollower;
    engine::Ref<Fizzmoor::Common::PoseFollower> player2PoseFollower;
    engine::Ref<RocketAttackerSpawnManager> player1SpawnManager;
    engine::Ref<RocketAttackerSpawnManager> player2SpawnManager;
    std::array<engine::Ref<Fizzmoor::Common::HealthBarController>, 2> healthBars;
    std::array<std::shared_ptr<Fizzmoor::Common::LivesScore>, 2> playerScores;

    void OnStarted() override;
    void OnDestroyed() override;
    void SetupTimer();
    void SetupScoreboards();
    void SpawnForPlayer1();
    void SpawnForPlayer2();
    void SetupSpawnAttackers();
    void HandleTimerUpdate(Fizzmoor::Common::TimeController& controller, int currentTime);
    void ScoreChangedForPlayer(const Fizzmoor::Common::ScoreChangedEvent& changeEvent);
    void HandlePoseDetected(const Lumo::PoseDetection& detection);
    void EndGame();

private:
    void ObserveGameState(int state);
    void Spawn(RocketAttackerSpawnManager* spawner, int playerIndex, Fizzmoor::Common::PoseFollower* follower);

    engine::Ref<Fizzmoor::Common::PartyGameCore> poseSource_;
    engine::EventHandle poseHandle_ = 0;
    bool ended_ = false;
};

}  // namespace Fizzmoor::RocketWrangler
