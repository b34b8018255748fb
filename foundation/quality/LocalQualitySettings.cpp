/*
 * Saves each overridden global just before replacing it and writes it back on destruction. The
 * override flags must stay the same in between, or a value that was not saved would be restored.
 */
#include "foundation/quality/LocalQualitySettings.h"

void LocalQualitySettings::OnCreated() {
    if (overrideShadows) {
        originalShadowQuality = engine::QualitySettings::shadows();
        engine::QualitySettings::SetShadows(shadowQuality);
    }
    if (overridePixelLightCount) {
        originalPixelLightCount = engine::QualitySettings::pixelLightCount();
        engine::QualitySettings::SetPixelLightCount(pixelLightCount);
    }
}

void LocalQualitySettings::OnDestroyed() {
    if (overrideShadows) engine::QualitySettings::SetShadows(originalShadowQuality);
    if (overridePixelLightCount) engine::QualitySettings::SetPixelLightCount(originalPixelLightCount);
}
