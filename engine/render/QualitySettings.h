#pragma once

namespace engine {

// Shadow quality of the engine's global rendering quality.
enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };

// The engine's global rendering quality, read by the renderer at each frame. The renderer draws
// no shadows and no per-pixel lights yet, so these values are held for the code that sets them and
// for the renderer to come. Main thread.
class QualitySettings {
public:
    static ShadowQuality shadows();
    static void SetShadows(ShadowQuality value);
    static int pixelLightCount();
    // Negative counts are taken as 0.
    static void SetPixelLightCount(int value);
};

}  // namespace engine
