#pragma once

#include <string>
#include <vector>

namespace engine {

// Shadow quality of the engine's global rendering quality.
enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };

// The engine's global rendering quality, read by the renderer at each frame. The renderer draws
// no shadows and no per-pixel lights yet, so those values are held for the code that sets them and
// for the renderer to come; the vertical sync is applied. Main thread.
class QualitySettings {
public:
    static ShadowQuality shadows();
    static void SetShadows(ShadowQuality value);
    static int pixelLightCount();
    // Negative counts are taken as 0.
    static void SetPixelLightCount(int value);
    // Vertical sync: 0 off (the app's loop paces itself at Application's target frame rate), 1 one
    // frame per display refresh, 2 one per two refreshes. The render system applies a change at the
    // start of the next frame. Clamped to 0..4.
    // Named quality levels, lowest first; the current level starts at the highest. Changing the
    // level changes nothing else yet (the renderer has one quality).
    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    // Clamped into the levels.
    static void SetQualityLevel(int index);
    static void IncreaseLevel();
    static void DecreaseLevel();
    static int vSyncCount();
    static void SetVSyncCount(int count);
};

}  // namespace engine
