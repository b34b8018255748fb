#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Fizzmoor::Common {

// The end-game countdown and result widget of a two-player scene. The session controller shows
// its object when the end countdown starts and plays the result with the final scores; what the
// three result triggers "p1win", "p2win" and "tie" show and sound like is the animator's data.
// Main thread.
class EndGameCountDown : public engine::Component {
public:
    static constexpr const char* kP1Win = "p1win";
    static constexpr const char* kP2Win = "p2win";
    static constexpr const char* kTie = "tie";

    engine::Ref<engine::Animator> animator;

    // "p1win" when player one's score is higher, "p2win" when player two's is, "tie" otherwise.
    // Without an animator it logs and does nothing.
    void PlayMatchResultClip(int player1Score, int player2Score);

private:
    const int p1WinTrigger_ = engine::Animator::StringToHash(kP1Win);
    const int p2WinTrigger_ = engine::Animator::StringToHash(kP2Win);
    const int tieTrigger_ = engine::Animator::StringToHash(kTie);
};

}  // namespace Fizzmoor::Common
