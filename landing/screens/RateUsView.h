#pragma once

#include "engine/core/Ref.h"
#include "foundation/views/View.h"
#include "landing/screens/RateUsPopUp.h"

namespace Fizzmoor::Common {

// The rating prompt's screen.
class RateUsView : public View {
public:
    engine::Ref<RateUsPopUp> rateUsPopUp;
};

}  // namespace Fizzmoor::Common
