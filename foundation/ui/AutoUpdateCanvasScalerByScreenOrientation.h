#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ScreenOrientation.h"

#include <glm/glm.hpp>

// Switches its canvas scaler's reference resolution and width-or-height match between portrait
// and landscape whenever the folded screen orientation changes.
class AutoUpdateCanvasScalerByScreenOrientation : public engine::Component {
public:
    engine::Ref<engine::ui::CanvasScaler> canvasScaler;
    engine::ui::ScreenOrientation currentOrienation = engine::ui::ScreenOrientation::Unknown;
    float portraitMatch = 0.0f;
    float landscapeMatch = 1.0f;
    glm::vec2 portraitReferenceResolution{375.0f, 812.0f};
    glm::vec2 landscapeReferenceResolution{812.0f, 375.0f};

    // Applies the values of the stored orientation; idempotent.
    void UpdateCanvasScaler();

    void OnStarted() override;
    void OnFrame() override;
};
