#pragma once

#include "buildingblocks/spawning/IntervalCurve.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/scores/MoneyScore.h"
#include "minigames/ruvuvez/EggDropBasketConfig.h"
#include "minigames/ruvuvez/EggDropGameRuleConfig.h"
#include "minigames/ruvuvez/EggDropResult.h"

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class BoundaryDestructive;
class ConveyorBelt;
class PartyGameCore;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::EggDrop {

// The rule of the egg game: money scores for both players, both belts started at play, a pair of
// identical baskets on the spawn curve's schedule (one of the two a little later), baskets'
// results turned into money, -10 for every egg the bottom boundary removes. The core's timer ends
// the game. Main thread.
class EggDropGameRule : public engine::Component {
public:
    static constexpr float spawnDeltaLowerRange = -0.1f;
    static constexpr float spawnDeltaUpperRange = 0.25f;
    static constexpr int maxScore = 50;
    static constexpr int missedBasketPointsPenalty = -10;
    static constexpr double awardAudioDelayTime = 0.2;
    static constexpr Fizzmoor::Common::CustomLabel::Key player1EggKey = Fizzmoor::Common::CustomLabel::Key::Player1;
    static constexpr Fizzmoor::Common::CustomLabel::Key player2EggKey = Fizzmoor::Common::CustomLabel::Key::Player2;
    // Where a player's baskets appear.
    static constexpr glm::vec3 kPlayer1BasketSpawn{-8.64f, 8.91f, 0.0f};
    static constexpr glm::vec3 kPlayer2BasketSpawn{8.64f, 8.91f, 0.0f};
    // The shortest wait between two pairs: a spawn curve without keys (or below the random
    // change) would otherwise spawn a pair every frame.
    static constexpr double kMinimumSpawnDelay = 0.25;

    engine::Ref<engine::GameObject> bazaarScoreControllerGO;
    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    std::shared_ptr<EggDropGameRuleConfig> config;
    std::optional<engine::Prefab> basketTemplate;
    std::optional<engine::Prefab> goldBasketTemplate;
    engine::Ref<Fizzmoor::Common::BoundaryDestructive> bottomDestructiveBoundary;
    engine::Ref<Fizzmoor::Common::ConveyorBelt> player1ConveyorBelt;
    engine::Ref<Fizzmoor::Common::ConveyorBelt> player2ConveyorBelt;
    Fizzmoor::Common::IntervalCurve spawnRateCurve;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    std::shared_ptr<Fizzmoor::Common::MoneyScore> player1Score = std::make_shared<Fizzmoor::Common::MoneyScore>(0, true);
    std::shared_ptr<Fizzmoor::Common::MoneyScore> player2Score = std::make_shared<Fizzmoor::Common::MoneyScore>(1, true);
    engine::Ref<engine::AudioSource> audioSource;
    double gameStartTime = 0.0;
    // The development key P (spawn a pair now); off in production and Apple builds.
    bool debugKeyEnabled;

    EggDropGameRule();

    // The match configuration's game length, seconds.
    int GameDuration() const;

    void OnStarted() override;
    void OnFrame() override;
    void SetupScoreboard();
    void SetupEggDestructiveBoundary();
    void SetupConveyorBelts();
    void SetupSpawnBasket();
    double CalculateNextBasketSpawnDelay() const;
    void SpawnBaskets();
    engine::Task<void> SpawnBasket(float avgYPosition, EggDropBasketConfig basketConfig, double delayTime);
    void HandleBasketHitWithEgg(const EggDropResult& result);
    engine::Task<void> PlayAudioClipDelayed(std::shared_ptr<engine::AudioClip> clip, double delayTime);
    void HandleObjectDestroyedByBoundary(const std::vector<Fizzmoor::Common::CustomLabel::Key>& labels,
                                         const glm::vec3& position);
    void EndGame();

    // round(share x 50), halves to even.
    static int PointsForShare(float share);

private:
    void ObserveGameState(int state);
    void ChangeScore(int playerIndex, int delta, const glm::vec3& position);
    bool boundaryHooked_ = false;
};

}  // namespace Fizzmoor::EggDrop
