#pragma once

#include "foundation/views/View.h"
#include "gameruntime/setup/GameSetupViewModel.h"

#include <memory>

namespace Fizzmoor::Common {

// The body-positioning setup screen as far as the mini-game UI manager drives it: it is bound to a
// model before it opens, and its close button can be hidden. The screen's own content (boxes,
// tips, rule, countdown) writes Completed into the model's stage when the setup ends. Main thread.
class GameSetupView : public View {
public:
    bool hideCloseButton = false;

    // The model of the current setup; nullptr before the first binding.
    const std::shared_ptr<GameSetupViewModel>& model() const { return mModel; }

    // Binds a model; called right after the model is made and before the view opens.
    void SetupBindings(std::shared_ptr<GameSetupViewModel> model) { mModel = std::move(model); }
    void UpdateCloseButtonVisibility(bool visible) { hideCloseButton = !visible; }

private:
    std::shared_ptr<GameSetupViewModel> mModel;
};

}  // namespace Fizzmoor::Common
