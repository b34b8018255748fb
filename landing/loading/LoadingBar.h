#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "landing/loading/LoadingStep.h"

#include <functional>
#include <string>

namespace Fizzmoor::Common {

// The loading screen's progress bar: a slider, the current stage's text and "Loading...42%".
// Main thread.
class LoadingBar : public engine::Component {
public:
    engine::Ref<engine::ui::Text> descriptionText;
    engine::Ref<engine::ui::Text> barText;
    engine::Ref<engine::ui::Slider> slider;
    LoadingStep loadingStep = LoadingStep::CleaningUp;
    // The seasonal date range; while it reports active, the seasonal stage texts are shown. Empty: none.
    std::function<bool()> themedLoadingStepExpirable;

    // Clamps p to 0..1, moves the slider and redraws both texts in the current language.
    void SetProgress01(float progress);

    // "{0}...{1}%" with the percentage rounded to the nearest whole number, halves to even.
    static std::string BarText(const std::string& barName, float progress01);
};

}  // namespace Fizzmoor::Common
