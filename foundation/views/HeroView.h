#pragma once

#include "foundation/views/View.h"

// A marker layer: the view manager closes it together with the screen directly above it.
class HeroView : public View {};
