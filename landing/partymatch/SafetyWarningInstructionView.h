#pragma once

#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/View.h"

namespace engine::ui {
class Text;
}

namespace Fizzmoor::Common {

// The safety warning before the first game: a seconds countdown from animationDuration down to 1.
// The party match closes it when the template's duration has passed; its back button leaves the match.
class SafetyWarningInstructionView : public View {
public:
    static constexpr const char* kCountdownKey = "view_safety_instruction_countdown";

    engine::Ref<engine::ui::Text> countdownLabel;
    // Seconds; the shown instance counts its own copy down.
    float animationDuration = 5.0f;
    AsyncMessageBroker<EmptyMessage> onTapBack;

    void TapBackButton() { onTapBack.Publish(EmptyMessage{}); }
    engine::Task<void> StartCountdown();
    // The back key acts as the back button; the match closes the screen.
    bool OnBackPressed() override {
        TapBackButton();
        return false;
    }

    void OnStarted() override;

private:
    void ShowCountdown();
};

}  // namespace Fizzmoor::Common
