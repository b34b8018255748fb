#pragma once

#include "engine/anim/Tween.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/focus/KeyboardControlSelectable.h"
#include "foundation/localisation/FontCustomizationConfig.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"

#include <string_view>
#include <vector>

class KeyboardController;
class ViewManager;

// Base of every screen: a component on its own UI object, which carries a canvas (its sorting
// order stacks the view) and a canvas group (its alpha is what the fades animate). The view
// manager on the parent object opens and closes it and publishes its visibility. Main thread.
class View : public engine::Component {
public:
    static constexpr float kTransitionDuration = 0.2f;  // seconds of scaled time

    // Closing destroys the object; false only deactivates it, so the same view can open again.
    bool destroyWhenClosed = true;
    // Opening deactivates the views below, down to and including the first that has this flag;
    // closing activates them again.
    bool disableViewsUnderneath = false;

    // Looked up on the view's object on first use and cached; a cached one that is gone is looked
    // up again. Null when the object has none.
    engine::ui::CanvasGroup* canvasGroup();
    engine::ui::Canvas* canvas();

    // Published when the view becomes the top of its stack: opened, uncovered by a close, or a
    // child manager opened above it has closed all its views.
    AsyncMessageBroker<EmptyMessage> onViewVisible;
    // Published when a view or a child manager is opened above it.
    AsyncMessageBroker<EmptyMessage> onViewHidden;
    // Every selection of the view's keyboard controller, re-published unchanged.
    AsyncMessageBroker<KeyboardControlSelectable> onKeyboardControlButtonSelected;

    // Whether the back key may close this view now; a screen may act on the key itself first.
    virtual bool OnBackPressed();
    // Subclasses call this base: it makes the keyboard binding.
    void OnCreated() override;
    void OnActivated() override {}
    void OnDestroyed() override {}
    void OnStarted() override {}
    void OnFrame() override {}
    // Alpha 0, then to 1 over kTransitionDuration; completes when the fade ends, cancelled when the
    // view is destroyed first (the fade is then stopped).
    virtual engine::Task<void> StartEnterTransition();
    // Alpha 1, then to 0; same completion and cancellation.
    virtual engine::Task<void> StartExitTransition();
    // With a keyboard controller on this object: re-publishes its selections, enables it and
    // re-selects on onViewVisible, disables it on onViewHidden, all until this view is destroyed.
    // Without one it does nothing.
    virtual void SetupBindingsWithKeyboardController();

    // The view manager on the parent object; null when there is none.
    ViewManager* GetParentViewManager() const;
    // The first running tween of this view's object whose id equals `name` exactly; null when none.
    engine::TweenPtr GetTweenByName(std::string_view name) const;
    // Registers the selectable on `object` under `sortOrder` when both it and the controller exist.
    void RegisterButtonToKeyboardController(engine::GameObject* object, int sortOrder);
    // Gives n buttons the orders -n .. -1 in list order and registers them as the header row.
    void RegisterHeaderButtonsToKeyboardController(const std::vector<engine::ui::Selectable*>& buttons);
    void SetSelectedButtonBySortOrder(int sortOrder);
    void ReSelectButtonOnViewVisible();
    // Character, line, paragraph and word spacing from `settings`, in that order, then a rebuild.
    void UpdateFontSettings(engine::ui::Text& text, const FontCustomizationConfig::FontCustomizationData& settings);

protected:
    KeyboardController* keyboardController() const;

private:
    engine::Task<void> Fade(float from, float to);

    engine::Ref<engine::ui::CanvasGroup> mCanvasGroup;
    engine::Ref<engine::ui::Canvas> mCanvas;
};
