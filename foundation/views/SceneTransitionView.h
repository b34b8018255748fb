#pragma once

#include "engine/anim/TweenAnimation.h"
#include "engine/core/Ref.h"
#include "foundation/views/View.h"

// The screen shown while a game scene loads, with a spinner.
class SceneTransitionView : public View {
public:
    // Animates the spinner.
    engine::Ref<engine::TweenAnimation> loadingIndicatorContainer;

    // Restarts the spinner's animation from its beginning, start delay included.
    void ShowLoadingIndicator();
    // Rewinds it to its start state, start delay included.
    void HideLoadingIndicator();
};
