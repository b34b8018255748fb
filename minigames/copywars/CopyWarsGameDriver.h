#pragma once

#include "buildingblocks/posecompare/Level.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "gameruntime/core/GameControlledBehaviour.h"

#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace engine {
class SpriteRenderer;
namespace ui {
class Slider;
}
}  // namespace engine

namespace Fizzmoor::Common {
class ContinuousPoseMatchDetector;
class PartyGameCore;
class PointsScoreController;
}  // namespace Fizzmoor::Common

namespace Fizzmoor::CopyWars {

// The tug of war of pose copying: both players copy the round's pose; every half second the
// better of the two latest match scores wins a tick and the slider leans toward the leader; at
// the round's time-out the player with more ticks gets the round's point (equal ticks: both).
// The next round begins when the scene calls StartNextRound. Main thread.
class CopyWarsGameDriver : public Fizzmoor::Common::GameControlledBehaviour {
public:
    enum class GameState { Matching = 0, Waiting = 1 };
    static constexpr const char* kTimeoutRound = "TimeoutRound";

    engine::Ref<Fizzmoor::Common::PartyGameCore> gameCore;  // not consulted
    float maxTimePerRound = 5.0f;
    std::vector<Fizzmoor::Common::Level> levels;
    engine::Ref<engine::SpriteRenderer> hintRenderer;
    engine::Ref<engine::ui::Slider> sliderIndicator;
    std::vector<engine::Ref<Fizzmoor::Common::PointsScoreController>> playerScoreControllers;
    float comparisonTimeInterval = 0.5f;
    engine::Ref<Fizzmoor::Common::ContinuousPoseMatchDetector> player1PoseMatchDetector;
    engine::Ref<Fizzmoor::Common::ContinuousPoseMatchDetector> player2PoseMatchDetector;
    engine::Event<> player1WonRound;
    engine::Event<> player2WonRound;
    engine::Event<> onRoundTimeout;
    engine::Event<> onHintUpdated;
    engine::Event<> onPlayer1WonTick;
    engine::Event<> onPlayer2WonTick;
    int lastPlayer1Score = 0;
    int lastPlayer2Score = 0;
    int player1TickWins = 0;
    int player2TickWins = 0;
    double lastComparisonTime = -std::numeric_limits<double>::infinity();
    std::deque<std::shared_ptr<const Fizzmoor::Common::CopyCatRoundConfig>> orderedPoses;
    GameState gameState = GameState::Waiting;
    std::shared_ptr<const Fizzmoor::Common::CopyCatRoundConfig> currentConfig;

    CopyWarsGameDriver();

    void OnStarted() override;
    void OnDestroyed() override;
    // Begins the next round after a round has ended; ignored during a round.
    void StartNextRound();
    void SetupHintsForNextRound();
    void GenerateOrderedPoses();
    void OnPlayer1ScoreEmitted(int score);
    void OnPlayer2ScoreEmitted(int score);
    void CalculateTick();
    void TimeoutRound();

private:
    void SetSlider(float value);
    engine::EventHandle player1Handle_ = 0;
    engine::EventHandle player2Handle_ = 0;
};

}  // namespace Fizzmoor::CopyWars
