#pragma once

#include "engine/async/Task.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/views/ViewManager.h"
#include "gameruntime/setup/GameSetupView.h"

namespace Fizzmoor::Common {

// A small screen stack that opens and closes the setup view together with a second canvas shown
// beside it. Main thread.
class GameSetupViewContainer : public ViewManager {
public:
    engine::Ref<GameSetupView> gameSetupView;
    engine::Ref<engine::GameObject> gameSetupViewUI;

    // Opens the view with animation, then shows the second canvas.
    engine::Task<void> OpenView();
    // Closes the view through the stack, then hides the second canvas.
    engine::Task<void> CloseView();
    bool isActive() const;
    // The view's canvas sorting order (0 without one); setting it sets both canvases.
    int canvasSortingOrder() const;
    void SetCanvasSortingOrder(int order);
};

}  // namespace Fizzmoor::Common
