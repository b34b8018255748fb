/*
 * Opens and closes the setup view together with a separate UI object, which is shown once the view
 * has opened and hidden once it has closed. One sorting order is applied to both canvases.
 */
#include "gameruntime/setup/GameSetupViewContainer.h"

#include "engine/base/Log.h"
#include "engine/ui/Canvas.h"

namespace Fizzmoor::Common {

engine::Task<void> GameSetupViewContainer::OpenView() {
    GameSetupView* view = gameSetupView.get();
    if (!view) {
        engine::LogError("GameSetupViewContainer: no gameSetupView to open");
        co_return;
    }
    // Copied before the wait, so the code after it reads no member of a container that may be gone
    // by then.
    engine::Ref<engine::GameObject> ui = gameSetupViewUI;
    co_await ViewManager::OpenView(view, true);
    if (engine::GameObject* live = ui.get()) live->SetActive(true);
}

engine::Task<void> GameSetupViewContainer::CloseView() {
    GameSetupView* view = gameSetupView.get();
    engine::Ref<engine::GameObject> ui = gameSetupViewUI;
    if (view) co_await ViewManager::CloseView(view);
    // Reached without a view too, so the UI object is still hidden.
    if (engine::GameObject* live = ui.get()) live->SetActive(false);
}

bool GameSetupViewContainer::isActive() const {
    GameSetupView* view = gameSetupView.get();
    return view && view->gameObject().activeSelf();
}

int GameSetupViewContainer::canvasSortingOrder() const {
    GameSetupView* view = gameSetupView.get();
    engine::ui::Canvas* canvas = view ? view->canvas() : nullptr;
    return canvas ? canvas->sortingOrder() : 0;
}

void GameSetupViewContainer::SetCanvasSortingOrder(int order) {
    if (GameSetupView* view = gameSetupView.get()) {
        if (engine::ui::Canvas* canvas = view->canvas()) canvas->SetSortingOrder(order);
    }
    // Independent of the view: with no view, order 5 lands here while canvasSortingOrder() still
    // returns 0.
    if (engine::GameObject* ui = gameSetupViewUI.get()) {
        if (auto* canvas = ui->GetComponent<engine::ui::Canvas>()) canvas->SetSortingOrder(order);
    }
}

}  // namespace Fizzmoor::Common
