#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/scores/PointsScore.h"
#include "minigames/zezovizo/NailedItGameConfig.h"
#include "minigames/zezovizo/NailsContainer.h"
#include "minigames/zezovizo/PlayerHammers.h"

#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <vector>

namespace engine {
class AudioSource;
}
namespace Lumo {
class CvDetectionManager;
class Pose;
class PoseDetection;
}  // namespace Lumo
namespace Fizzmoor::Common {
class BazaarPartyGameSessionController;
class BazaarPartyScoreController;
class CostumeComponent;
class PartyGameCore;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::NailedIt {

// The tug of war over two mirrored rows of nails: a hit drives the hitter's nail in and the
// opponent's copy out by the same number of hits; a nail driven home scores 1 for its side. All
// nails finished end the game; near the end of the timer a tie is broken by handing each open
// nail to the side it leans to. Runs inside the scene's PartyGameCore, on the main thread.
class NailedItGameRule : public engine::Component {
public:
    static constexpr const char* kEndGameByTimeLimit = "EndGameByTimeLimit";
    // Seconds after the core's countdown begins (0.25 s before the core's own end).
    static constexpr double kTimeLimitDelay = 4.75;

    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;
    engine::Ref<Fizzmoor::Common::BazaarPartyGameSessionController> sessionController;
    std::vector<engine::Ref<Fizzmoor::Common::CostumeComponent>> playerCostumes;
    std::vector<engine::Ref<PlayerHammers>> playerHammers;  // by player
    std::vector<engine::Ref<NailsContainer>> playerNails;   // by player
    engine::Ref<engine::GameObject> woodPlank;
    std::shared_ptr<const NailedItGameConfig> config;
    bool activatedColliders = false;
    int nailsSet = 0;  // finished so far, both sides together
    engine::Ref<engine::AudioSource> sfxAudioSource;
    bool hasTakenSalientThumbnail = false;
    std::array<std::shared_ptr<Fizzmoor::Common::PointsScore>, 2> scores{
        std::make_shared<Fizzmoor::Common::PointsScore>(0, true),
        std::make_shared<Fizzmoor::Common::PointsScore>(1, true)};

    NailedItGameRule();

    void OnStarted() override;
    void OnDestroyed() override;

    void InitScoreControllers();
    void SetupNails(int playerIndex);
    void HandlePoseDetected(const Lumo::PoseDetection& detection);
    static bool HandNodesDetected(const Lumo::Pose& pose);
    void HandleNailHitAction(int playerIndex, int nailIndex, float distanceTravelled);
    void HandleNailHit(int playerIndex, int nailIndex, int hitsToCredit);
    void HandleNailHammeredCompletelyAction(int playerIndex, glm::vec3 nailPosition);
    void HandleNailHammeredCompletely(int playerIndex, glm::vec3 nailPosition, bool checkForGameEnd);
    void EndGameByTimeLimit();
    // Cancels every pending delayed call of the rule.
    void EndGame();

private:
    void ObserveGameState(int state);
    int NumberOfPlayers() const;
    NailsContainer* Nails(int playerIndex) const;
    Fizzmoor::Common::BazaarPartyScoreController* GetScoreController(int playerIndex) const;
    void SetEnding();

    struct ContainerHandlers {
        engine::Ref<NailsContainer> container;
        engine::EventHandle hit = 0;
        engine::EventHandle hammered = 0;
    };
    std::vector<ContainerHandlers> handlers_;
    engine::Ref<Lumo::CvDetectionManager> poseSource_;
    engine::EventHandle poseHandle_ = 0;
};

}  // namespace Fizzmoor::NailedIt
