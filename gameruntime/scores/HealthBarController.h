#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameruntime/scores/LivesScore.h"

namespace Fizzmoor::Common {

// A player's lives as a bar with a number. The bar is a filled image whose fill moves towards the
// target over kFillSeconds of game time. A fraction that is not a number is logged and shown as 0.
// Main thread.
class HealthBarController : public engine::Component {
public:
    static constexpr float kFillSeconds = 0.3f;

    engine::Ref<engine::ui::Image> progressBar;
    engine::Ref<engine::ui::Text> progressText;

    // Text "{0}" of the lives; fill clamp01(lives / total lives) (0 without any).
    void UpdateProgress(const LivesScore& lives);
    void UpdateProgress01(float value);
    float targetFill() const { return target_; }

    void OnStarted() override;
    void OnFrame() override;

private:
    float target_ = 0.0f;
    float from_ = 0.0f;
    float elapsed_ = kFillSeconds;
};

}  // namespace Fizzmoor::Common
