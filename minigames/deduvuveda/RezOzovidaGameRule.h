#pragma once

#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/scores/PointsScore.h"
#include "minigames/deduvuveda/IceBlock.h"
#include "gameruntime/scores/TimeController.h"
#include "minigames/deduvuveda/PlayerHandColliders.h"
#include "minigames/deduvuveda/RezOzovidaGameConfig.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <opencv2/core/types.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class BazaarPartyScoreController;
class PartyGameCore;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::RezOzovida {

// The rule of the ice-block race: places six blocks per player while the game is being set up,
// switches each player's picks on once both arms are seen, turns every hit point taken into one
// point, asks for the thumbnail half-way and ends the game when a player has broken all their
// blocks. Runs inside the scene's PartyGameCore, on the main thread.
class RezOzovidaGameRule : public engine::Component {
public:
    static constexpr const char* kTargetHitException = "Target hit exception: ";
    // Seconds between the game timer's time-up and Ending.
    static constexpr double kTimesUpDelay = 0.5;
    // Seconds between two placed blocks.
    static constexpr double kPlacementInterval = 0.2;

    std::shared_ptr<RezOzovidaGameConfig> config;
    std::optional<engine::Prefab> targetTemplate;  // an object with IceBlock, a 2D collider and body
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    std::optional<engine::Prefab> popScoreTemplate;  // an object with a PopScore
    std::vector<PlayerHandColliders> playerIcePicks;  // one entry per player
    engine::Ref<Fizzmoor::Common::TimeController> timeController;  // the scene's game timer; not read
    std::array<bool, 2> activatedColliderForPlayer{false, false};
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> playerScores{
        std::make_shared<Fizzmoor::Common::PointsScore>(0, false),
        std::make_shared<Fizzmoor::Common::PointsScore>(1, false)};
    std::vector<std::vector<engine::Ref<IceBlock>>> playerIceBlocks{{}, {}};
    bool hasTakenSalientThumbnail = false;
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    // The half-way thumbnail request, with its size in picture lines (720). The core carries no
    // thumbnail capturer in this build (session media is not there yet), so the request is raised
    // here for the scene to hand on.
    // Seeds the block placement; none draws a fresh seed (scene content: headless runs fix it).
    std::optional<uint32_t> placementSeed;

    // The core's video-frame rectangle size times its local scale, world units.
    float Width() const;
    float Height() const;
    int32_t WinningScore() const;

    void OnStarted() override;
    void OnDestroyed() override;

    void InitScoreControllers();
    // Places 2 x iceBlockCount blocks, one every 0.2 s, then makes them live. Completes after all
    // blocks are live; ends (cancelled) with the component.
    engine::Task<void> InitIceBlocks();
    void HandlePoseResult(const std::shared_ptr<Lumo::PoseDetection>& detection);
    // Both elbows and both wrists detected.
    static bool HandNodesDetected(const Lumo::Pose& pose);
    // The blocks' hit callback: HandleHit, with any error logged as "Target hit exception: ...".
    void HandleTargetHit(int damage, int playerIndex, engine::GameObject* target, int hp);
    void HandleHit(int damage, int playerIndex, engine::GameObject* target, int hp);
    void PlaySoundAndUpdateTarget(engine::Ref<engine::GameObject> target, int hitPoints, int score);
    // A target already gone (or going) is skipped.
    void DismissTarget(engine::Ref<engine::GameObject> target);
    void CheckForWinner();
    // Ending, unless the core is Ending or Ended already.
    void SetGameEnding();
    // Every block of every player is disabled.
    void EndGame();
    // Bound in the scene to the game timer's time-up: Ending 0.5 s of game time later.
    void HandleTimesUp();
    void MakePopScore(const glm::vec3& at, int score);
    glm::vec3 GetWorldPositionForPoseNode(const cv::Point2d& point, glm::vec2 frameSize) const;

private:
    engine::Task<void> WaitThenSetGameEnding();
    int NumberOfPlayers() const;
    Fizzmoor::Common::BazaarPartyScoreController* GetScoreController(int playerIndex) const;
    void ObserveGameState(int state);

    std::mt19937 random_;
    engine::EventHandle poseHandle_ = 0;
    engine::Ref<Fizzmoor::Common::PartyGameCore> poseSource_;
};

}  // namespace Fizzmoor::RezOzovida
