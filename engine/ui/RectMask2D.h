#pragma once

#include "engine/core/Component.h"

namespace engine::ui {

// Clips everything drawn below its element to the element's rectangle (its axis-aligned pixel
// bounds), and keeps the pointer from hitting what lies outside it.
class RectMask2D final : public Component {};

}  // namespace engine::ui
