/*
 * Writes the seconds as soon as the view starts, then a detached coroutine lowers the duration
 * once a second and rewrites the label.
 */
#include "landing/partymatch/SafetyWarningInstructionView.h"

#include "engine/async/Awaitables.h"
#include "engine/ui/Text.h"
#include "foundation/localisation/LocalizationExtensions.h"

namespace Fizzmoor::Common {

void SafetyWarningInstructionView::OnStarted() {
    View::OnStarted();
    ShowCountdown();
    StartCountdown().Forget("safety warning countdown");
}

void SafetyWarningInstructionView::ShowCountdown() {
    if (engine::ui::Text* label = countdownLabel.get()) {
        label->SetText(LocalizationExtensions::GetTableString(kCountdownKey, LocalizationTableName::Main,
                                                              {engine::FormatArgument(animationDuration)}));
    }
}

engine::Task<void> SafetyWarningInstructionView::StartCountdown() {
    // From 5.0 the body runs four times and leaves 1 on the label; closing the screen is left to
    // the match.
    while (animationDuration > 1.0f) {
        co_await engine::Delay(1.0, destroyCancellationToken());
        animationDuration -= 1.0f;
        ShowCountdown();
    }
}

}  // namespace Fizzmoor::Common
