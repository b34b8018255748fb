#pragma once

#include "engine/core/Ref.h"
#include "gameruntime/core/GameControlledBehaviour.h"

class FeedbackRandomPause;

namespace engine {
class FeedbackPlayer;
}

namespace Fizzmoor::Common {

// Drives the flip-flop game: the game loop sequence runs from Playing until Ending, and each flip
// (TriggerFlip, from the scene) plays the X or the Y flip at even odds and shortens the loop's
// random pause by a second, down to 2 s at least and 5 s at most, so flips come faster.
class FlipFlopDriver : public GameControlledBehaviour {
public:
    static constexpr float kShortestMinimumPause = 2.0f;
    static constexpr float kShortestMaximumPause = 5.0f;

    engine::Ref<engine::FeedbackPlayer> gameLoopFeedback;
    engine::Ref<engine::FeedbackPlayer> flipXFeedback;
    engine::Ref<engine::FeedbackPlayer> flipYFeedback;
    // A step of gameLoopFeedback; used only while that player exists.
    FeedbackRandomPause* pause = nullptr;

    void TriggerFlip();

    void GameIsPlaying() override;
    void GameIsEnding() override;
};

}  // namespace Fizzmoor::Common
