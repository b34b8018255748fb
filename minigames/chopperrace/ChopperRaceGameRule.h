#pragma once

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/chopperrace/ChopperRaceGameConfig.h"

#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class GameObject;
}

namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class PartyGameCore;
class PointsScore;
class PoseFollower;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::ChopperRace {

class ChopperBehavior;

// Chopper Race: motion energy lifts each player's chopper, head tilt steers it, its height is
// the score (0 at y 1.674, 100 at y 8.3). While the game is active (Playing, CountingDown):
// every attributeVelocityTick seconds each player's latest motion result, when no older than a
// tick, lifts that chopper; every physics step the heads steer (when enabled) and the scores
// follow the heights, until any chopper's best reaches 100, after which every score is frozen.
// HandleTimesUp makes the best heights the scores half a second later and ends the game.
// Main thread: motion results arrive from the detectors' pose processing, the rest runs in the
// physics steps.
class ChopperRaceGameRule : public engine::Component {
public:
    static constexpr int winningScore = 100;
    static constexpr float kCourseBottom = 1.674f;
    static constexpr float kCourseTop = 8.3f;
    static constexpr double kTimesUpDelay = 0.5;

    struct TimedDetection {
        Lumo::CrazyMotionDetection detection;
        // Game clock when it arrived.
        double time = 0.0;
    };

    std::shared_ptr<const ChopperRaceGameConfig> config;
    std::vector<engine::Ref<ChopperBehavior>> choppers;
    std::vector<engine::Ref<Lumo::CrazyMotionDetector>> crazyMotionDetectors;
    std::vector<engine::Ref<Common::PoseFollower>> poseFollowers;
    // Shown when that player reaches the top.
    std::vector<engine::Ref<engine::GameObject>> celebrationGOs;
    engine::Ref<Common::BazaarPartyGameSessionController> sessionController;
    engine::Ref<Common::PartyGameCore> gameCore;
    // Player 0 and 1, changes not animated.
    std::array<std::shared_ptr<Common::PointsScore>, 2> scores;
    std::array<std::optional<TimedDetection>, 2> mostRecentCrazyMotionDetection;
    double lastEnergyUpdateTime = 0.0;
    bool hasTakenSalientThumbnail = false;
    // Height of the first chopper's collider bounds at start.
    float chopperHeight = 0.0f;

    ChopperRaceGameRule();

    void HandleTimesUp();
    // The turn rate in degrees per second for a head at `nose` over a chest at `chest`.
    float ComputeHeadTiltAngle(glm::vec2 nose, glm::vec2 chest) const;
    void Fly(ChopperBehavior& chopper, const std::optional<Lumo::CrazyMotionDetection>& detection);
    void UpdateTiltFromPoseFollower(Common::PoseFollower& follower, ChopperBehavior& chopper, int playerIndex);
    void UpdateScores();
    void HandleCrazyMotionDetected(int playerIndex, const Lumo::CrazyMotionDetection& detection);
    void UpdateLatestHipCrazyMotion(int playerIndex, const Lumo::CrazyMotionDetection& detection);
    void InitScoreController();
    void InitChopperAudio();
    void SetGameEnding();
    // The score of a chopper at world height h.
    static int HeightScore(float h);
    int Players() const;

    void OnCreated() override;
    void OnStarted() override;
    void OnPhysicsStep() override;

private:
    bool IsActive() const;
    engine::Task<void> PrepareForEndOfGame();
};

}  // namespace Fizzmoor::ChopperRace
