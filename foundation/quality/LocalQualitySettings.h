#pragma once

#include "engine/core/Component.h"
#include "engine/render/QualitySettings.h"

#include <cstdint>

// Overrides the global shadow quality and/or per-pixel light count for its scene's lifetime.
class LocalQualitySettings : public engine::Component {
public:
    bool overrideShadows = false;
    engine::ShadowQuality shadowQuality = engine::ShadowQuality::All;
    engine::ShadowQuality originalShadowQuality = engine::ShadowQuality::All;
    bool overridePixelLightCount = false;
    int32_t pixelLightCount = 0;
    int32_t originalPixelLightCount = 0;

    void OnCreated() override;
    void OnDestroyed() override;
};
