#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <array>

namespace engine::ui {
class ProceduralImage;
}

namespace Fizzmoor::Common {

class SetupHintController;

// Scene content of the costume setup: colours a player's drawn silhouette by its hint controller,
// the outline by the silhouette state and each body part by whether the camera sees it.
class SilhouettePainter : public engine::Component {
public:
    engine::Ref<SetupHintController> hints;
    engine::Ref<engine::ui::ProceduralImage> outline;
    // Head, chest, left arm, right arm, hips, left leg, right leg.
    std::array<engine::Ref<engine::ui::ProceduralImage>, 7> parts;

    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
