/*
 * Shows lives as a number and a moving bar. An update only sets the start, the target and a zeroed
 * clock; OnFrame then does the moving, until the clock reaches kFillSeconds.
 */
#include "gameruntime/scores/HealthBarController.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

void HealthBarController::OnStarted() {
    if (engine::ui::Text* text = progressText.get()) text->SetText("");
}

void HealthBarController::UpdateProgress(const LivesScore& lives) {
    if (engine::ui::Text* text = progressText.get()) text->SetText(fmt::format("{0}", lives.value()));
    // The casts keep the fraction: 1 of 4 lives gives 0.25, not an integer 0.
    const float fraction = lives.totalLives > 0 ? static_cast<float>(lives.value()) / static_cast<float>(lives.totalLives) : 0.0f;
    UpdateProgress01(fraction);
}

void HealthBarController::UpdateProgress01(float value) {
    // Must precede the clamp, which would let NaN through and turn infinity into a full bar.
    if (!std::isfinite(value)) {
        engine::LogWarning("HealthBarController: " + gameObject().name() + " was given a health that is not a number; 0 is shown");
        value = 0.0f;
    }
    // Starting from the fill on screen avoids a jump when an update interrupts a move.
    from_ = progressBar ? progressBar->fillAmount() : target_;
    target_ = std::clamp(value, 0.0f, 1.0f);
    elapsed_ = 0.0f;
}

void HealthBarController::OnFrame() {
    if (elapsed_ >= kFillSeconds) return;
    elapsed_ = std::min(kFillSeconds, elapsed_ + engine::Time::deltaTime());
    if (engine::ui::Image* bar = progressBar.get()) bar->SetFillAmount(from_ + (target_ - from_) * (elapsed_ / kFillSeconds));
}

}  // namespace Fizzmoor::Common
