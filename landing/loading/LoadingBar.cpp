/*
 * Turns one progress value into the slider position, the stage text and the percentage line. Both
 * texts are looked up again on every call, so calling SetProgress01 with an unchanged value is
 * enough to redraw them after a language change.
 */
#include "landing/loading/LoadingBar.h"

#include "foundation/localisation/LocalizationExtensions.h"
#include "landing/loading/LoadingStepExtensions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace Fizzmoor::Common {

// Halves go to the even neighbour: 0.125 gives 12.5 and shows 12%, 0.375 gives 37.5 and shows 38%.
std::string LoadingBar::BarText(const std::string& barName, float progress01) {
    float p = std::clamp(progress01, 0.0f, 1.0f);
    // nearbyint rounds halves to even in the default rounding mode.
    long percent = std::lrint(std::nearbyint(p * 100.0f));
    return fmt::format("{}...{}%", barName, percent);
}

void LoadingBar::SetProgress01(float progress) {
    float p = std::clamp(progress, 0.0f, 1.0f);
    if (slider) slider->SetValue(p);
    loadingStep = LoadingStepExtensions::StepAt(p);
    // The function is tested first because calling an empty std::function throws.
    bool themed = themedLoadingStepExpirable && themedLoadingStepExpirable();
    std::string key = themed ? LoadingStepExtensions::DescriptionHalloween2022(loadingStep)
                             : LoadingStepExtensions::Description(loadingStep);
    if (descriptionText) descriptionText->SetText(LocalizationExtensions::GetTableString(key, LocalizationTableName::Main, {}));
    if (barText) {
        barText->SetText(BarText(
            LocalizationExtensions::GetTableString("loading_screen_bar_name", LocalizationTableName::Main, {}), p));
    }
}

}  // namespace Fizzmoor::Common
