#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

#include <glm/glm.hpp>

// Fits a reference resolution into the display: before every rendering of the canvases, a root
// screen canvas gets the scale factor min(width / reference x, height / reference y) of the
// display it targets. Deactivating it puts the scale factor back to 1.
class CanvasFitter : public engine::Component {
public:
    glm::vec2 referenceResolution{800.0f, 600.0f};
    engine::Ref<engine::ui::Canvas> canvas;
    float prevScaleFactor = 1.0f;

    void Handle();
    void SetScaleFactor(float scale);

    void OnActivated() override;
    void OnDeactivated() override;
};
