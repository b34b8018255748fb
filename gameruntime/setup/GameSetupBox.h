#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

#include <cstdint>
#include <vector>

namespace Fizzmoor::Common {

// One player box of the setup screen, laid out as a direct child of the screen's container (its
// RectTransform is the layout). Main thread.
class GameSetupBox : public engine::Component {
public:
    enum class PoseOption : int32_t {
        RightHand = 0,
        LeftHand = 1,
        RightShoe = 2,
        LeftShoe = 3,
        Head = 4,
        RightKnee = 5,
        LeftKnee = 6,
        RightAnkle = 7,
        LeftAnkle = 8,
    };

    // The fillable pass indicator.
    engine::Ref<engine::ui::Image> successIndicator;
    // Seconds of the pass animation.
    float animDuration = 0.6f;
    // The whole body must stand in the box.
    bool useFullBody = true;
    // Full-body box: its top edge counts (otherwise it reaches to the top of the camera frame).
    bool needHeadDetection = false;
    // Full-body box: its bottom edge counts (otherwise it reaches to the bottom of the frame).
    bool needClearGround = false;
    // The parts that must lie inside a box that is not full-body.
    std::vector<PoseOption> requiredPoses;

    // Fills the pass indicator from empty over animDuration seconds of game time, in 10 ms steps
    // (the last fill set is the last below 1); nothing without an indicator.
    void ShowPassAnimation();

private:
    engine::Task<void> FillIndicator();
};

}  // namespace Fizzmoor::Common
