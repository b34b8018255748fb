/*
 * Maps progress to a stage and a stage to its text key; the keys count from 1 while the
 * enumeration counts from 0.
 */
#include "landing/loading/LoadingStepExtensions.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {
namespace {

int Index(LoadingStep step) {
    int value = static_cast<int>(step);
    return value >= 0 && value <= 5 ? value : 0;
}

}  // namespace

std::string LoadingStepExtensions::Description(LoadingStep step) {
    return "view_loading_stage_" + std::to_string(Index(step) + 1);
}

std::string LoadingStepExtensions::DescriptionHalloween2022(LoadingStep step) {
    int value = static_cast<int>(step);
    // Out of range gives the plain first key, without the seasonal ending.
    if (value < 0 || value > 5) return "view_loading_stage_1";
    return "view_loading_stage_" + std::to_string(value + 1) + "_halloween_2022";
}

LoadingStep LoadingStepExtensions::StepAt(float progress01) {
    float p = std::clamp(progress01, 0.0f, 1.0f);
    // Progress 0.5 gives 3, FindingCaterers. Progress 1 gives 6, which the cap turns into 5, so
    // the last stage also covers the full bar.
    int index = std::min(static_cast<int>(std::floor(p * 6.0f)), 5);
    return static_cast<LoadingStep>(index);
}

}  // namespace Fizzmoor::Common
