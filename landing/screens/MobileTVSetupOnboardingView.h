#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

namespace Fizzmoor::Common {

// TV-setup instructions: from a tile only the confirm button shows, from the settings only the
// close button. Fades in over half a second when it starts.
class MobileTVSetupOnboardingView : public View {
public:
    enum class EntryPoint { TapTile = 0, Settings = 1 };
    static constexpr float kFadeSeconds = 0.5f;

    engine::Ref<engine::GameObject> closeButton;
    engine::Ref<engine::GameObject> confirmButton;
    AsyncMessageBroker<EmptyMessage> didTapConfirmButton;
    AsyncMessageBroker<EmptyMessage> didTapCloseButton;

    void SetViewConfig(EntryPoint entryPoint);
    void OnStarted() override;
    void TapConfirmButton() { didTapConfirmButton.Publish({}); }
    void TapCloseButton() { didTapCloseButton.Publish({}); }
    // Escape (the back key) is the close button where the screen has one; the owner closes it.
    bool OnBackPressed() override {
        if (closeButton && closeButton->activeSelf()) TapCloseButton();
        return false;
    }

private:
    engine::TweenPtr fade_;
};

}  // namespace Fizzmoor::Common
