#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/ScreenOrientation.h"

// Gives its aspect-ratio fitter one ratio in portrait and another in landscape, following the
// folded screen orientation.
class AutoUpateAspectRatioFitterByScreenOrientation : public engine::Component {
public:
    engine::Ref<engine::ui::AspectRatioFitter> aspectRatioFitter;
    engine::ui::ScreenOrientation currentOrienation = engine::ui::ScreenOrientation::Unknown;
    float portraitAspectRatio = 1.0f;
    float landscapeAspectRatio = 1.0f;

    void UpdateAspectRatio();

    void OnStarted() override;
    void OnFrame() override;
};
