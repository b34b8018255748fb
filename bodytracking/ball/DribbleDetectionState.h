/*
 * Tells whether a dribble is still open or has ended.
 */
#pragma once

namespace Lumo {

enum class DribbleDetectionState { GoingUp = 0, Done = 1 };

}  // namespace Lumo
