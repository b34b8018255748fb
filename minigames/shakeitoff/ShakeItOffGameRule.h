#pragma once

#include "buildingblocks/spawning/ScoreChangedEvent.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "gameruntime/scores/PointsScore.h"
#include "minigames/shakeitoff/ShakeItOffGameConfig.h"
#include "minigames/shakeitoff/StickyAttackerSpawnManager.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Lumo {
class PoseDetection;
}
namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class PartyGameCore;
class PoseFollower;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::ShakeItOff {

// The shaking game: from play on, each player's spawner puts sticky creatures on that player's
// body points; shaking one off scores, one landing on a player costs that player. No end of its
// own: the core's time limit ends the game. Runs inside the scene's PartyGameCore, main thread.
class ShakeItOffGameRule : public engine::Component {
public:
    std::shared_ptr<const ShakeItOffGameConfig> config;
    std::vector<engine::Prefab> attackerPlayer1Templates;
    std::vector<engine::Prefab> attackerPlayer2Templates;
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<Fizzmoor::Common::PoseFollower> player1;
    engine::Ref<Fizzmoor::Common::PoseFollower> player2;
    std::optional<engine::Prefab> spawnManagerTemplate;  // an object with a StickyAttackerSpawnManager
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    bool hasTakenSalientThumbnail = false;
    engine::Ref<StickyAttackerSpawnManager> player1SpawnManager;
    engine::Ref<StickyAttackerSpawnManager> player2SpawnManager;
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> scores{
        std::make_shared<Fizzmoor::Common::PointsScore>(0, true), std::make_shared<Fizzmoor::Common::PointsScore>(1, true)};

    void OnStarted() override;
    void OnDestroyed() override;
    void SetupScoreboard();
    void SpawnForPlayer1();
    void SpawnForPlayer2();
    void SetupSpawnAttackers();
    void ScoreChangedForPlayer(const Fizzmoor::Common::ScoreChangedEvent& changeEvent);
    void HandlePoseDetected(const Lumo::PoseDetection& detection);
    void EndGame();
    void StopAllSpawns();

private:
    void ObserveGameState(int state);
    StickyAttackerSpawnManager* Spawn(int playerIndex, Fizzmoor::Common::PoseFollower* follower,
                                      const std::vector<engine::Prefab>& templates);

    engine::Ref<Fizzmoor::Common::PartyGameCore> poseSource_;
    engine::EventHandle poseHandle_ = 0;
    bool ended_ = false;
};

}  // namespace Fizzmoor::ShakeItOff
