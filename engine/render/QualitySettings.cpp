#include "engine/render/QualitySettings.h"

namespace engine {

namespace {

struct State {
    ShadowQuality shadows = ShadowQuality::All;
    int pixelLightCount = 4;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

ShadowQuality QualitySettings::shadows() { return Current().shadows; }
void QualitySettings::SetShadows(ShadowQuality value) { Current().shadows = value; }
int QualitySettings::pixelLightCount() { return Current().pixelLightCount; }
void QualitySettings::SetPixelLightCount(int value) { Current().pixelLightCount = value < 0 ? 0 : value; }

}  // namespace engine
