#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "foundation/config/PlatformUtils.h"
#include "gameruntime/scores/PointsScore.h"

#include <array>
#include <memory>
#include <optional>

namespace engine {
class GameObject;
}
namespace Lumo {
class PoseDetection;
}
namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class PartyGameCore;
class TimeController;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::DirtyDigger {

struct DirtyDiggerGameConfig;

// The digging race's rule: from play on it runs the game's countdown and shows both players'
// scores; each reported jump throws that player's digger up (at most once per jump cooldown), and
// the countdown's end ends the game with the end sound. The rule itself never changes the scores;
// the scene's wiring does. Main thread.
class DirtyDiggerGameRule : public engine::Component {
public:
    static constexpr const char* kJumpTrigger = "jump";

    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    std::shared_ptr<const DirtyDiggerGameConfig> config;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    // The countdown is made from this template at play; without one the rule counts down on
    // `timeController` as it was given (the scene's HUD timer).
    std::optional<engine::Prefab> timeControllerTemplate;
    // Index = player; each with a 3D body (on a PlayerController or its own object) and an animator.
    std::array<engine::Ref<engine::GameObject>, 2> playerAvatars{};
    engine::Ref<Fizzmoor::Common::TimeController> timeController;
    // Game-clock seconds of each player's last jump.
    std::array<std::optional<double>, 2> lastPlayerJumpTime{};
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> scores{std::make_shared<Fizzmoor::Common::PointsScore>(0, true),
                                                                        std::make_shared<Fizzmoor::Common::PointsScore>(1, true)};
    // J and K make the players jump (not in production or Apple builds).
    bool debugKeysEnabled = !PlatformUtils::isProduction && !PlatformUtils::isAppleBuild;
    // Each jump that went through, with the player.
    engine::Event<int> onJump;

    void HandleJumpDetectedPlayerOne();
    void HandleJumpDetectedPlayerTwo();
    void HandleTimerUpdate(Fizzmoor::Common::TimeController& controller, int currentTime);
    void HandlePoseResult(const Lumo::PoseDetection& detection);
    void InitTimeController();
    void InitScoreControllers();
    void EndGame();

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void Jump(int player);
    void ObserveGameState(int state);

    engine::Ref<Fizzmoor::Common::PartyGameCore> poseSource_;
    int64_t poseHandle_ = 0;
};

}  // namespace Fizzmoor::DirtyDigger
