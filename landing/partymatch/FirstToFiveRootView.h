#pragma once

#include "foundation/views/View.h"

namespace Fizzmoor::Common {

// The party match's bottom screen: empty; it stays under every other screen of the match.
class FirstToFiveRootView : public View {};

}  // namespace Fizzmoor::Common
