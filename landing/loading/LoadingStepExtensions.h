#pragma once

#include "landing/loading/LoadingStep.h"

#include <string>

namespace Fizzmoor::Common {

// The text keys (table Main) of the loading stages; a value outside the enumeration names the first.
class LoadingStepExtensions {
public:
    static std::string Description(LoadingStep step);
    static std::string DescriptionHalloween2022(LoadingStep step);
    // The stage at progress p (clamped to 0..1): floor(p x 6), at most the last.
    static LoadingStep StepAt(float progress01);
};

}  // namespace Fizzmoor::Common
