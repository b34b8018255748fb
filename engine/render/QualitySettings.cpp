/*
 * Holds the process-wide quality values behind static accessors. Setters bring out-of-range
 * numbers into range before storing them, so readers need no checks, and changes take effect when
 * other code next reads them.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>

namespace engine {

namespace {

struct State {
    ShadowQuality shadows = ShadowQuality::All;
    int pixelLightCount = 4;
    int vSyncCount = 0;
    int qualityLevel = 2;
};

// Built on first use, so it can be called during static initialisation. Access to the values is
// not locked.
State& Current() {
    static State state;
    return state;
}

}  // namespace

ShadowQuality QualitySettings::shadows() { return Current().shadows; }
void QualitySettings::SetShadows(ShadowQuality value) { Current().shadows = value; }
int QualitySettings::pixelLightCount() { return Current().pixelLightCount; }
void QualitySettings::SetPixelLightCount(int value) { Current().pixelLightCount = value < 0 ? 0 : value; }
const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> levels = {"Low", "Medium", "High"};
    return levels;
}
int QualitySettings::GetQualityLevel() { return Current().qualityLevel; }
void QualitySettings::SetQualityLevel(int index) {
    // Keeps the level a valid index into names(), so IncreaseLevel at 2 stays at 2 and
    // DecreaseLevel at 0 stays at 0.
    Current().qualityLevel = std::clamp(index, 0, static_cast<int>(names().size()) - 1);
}
void QualitySettings::IncreaseLevel() { SetQualityLevel(GetQualityLevel() + 1); }
void QualitySettings::DecreaseLevel() { SetQualityLevel(GetQualityLevel() - 1); }
int QualitySettings::vSyncCount() { return Current().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { Current().vSyncCount = std::clamp(count, 0, 4); }

}  // namespace engine
