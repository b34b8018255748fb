#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/QualitySettings.h"
#include "foundation/quality/FPSCounter.h"
#include "foundation/quality/PoseDetectionSpeedLevel.h"
#include "foundation/storage/AdaptiveQualityState.h"
#include "foundation/util/GameId.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Adapts the engine's global rendering quality to the frame rate while a mini-game scene lives.
// `configs` is a ladder of rungs, index 0 the best. The start rung is this game's stored one or
// one derived from the device's speed level; then each frame-rate sample of the FPSCounter on the
// same object may move one rung: down the ladder (higher index) after enough consecutive samples
// below `fpsThresholdForDecreasingQuality`, up after enough above
// `fpsThresholdForIncreasingQuality`. A move halves the samples needed to repeat it and doubles
// those needed to undo it; the requirements are stored per game with the rung. Speed level Block
// pins the last rung, Warn keeps off rung 0. The global values found at start come back when the
// component is destroyed. A stored rung beyond the ladder is clamped to its last rung; an empty
// ladder is logged and leaves the quality alone. Main thread.
class AdaptiveQualitySettings : public engine::Component {
public:
    struct Config {
        bool shouldOverrideShadows = false;
        engine::ShadowQuality shadows = engine::ShadowQuality::All;
        bool shouldOverridePixelLightCount = false;
        int32_t overridePixelLightCount = 0;
        std::function<void()> customFunction;  // may be empty
    };
    using State = AdaptiveQualityState;

    std::vector<Config> configs;
    Fizzmoor::Common::GameId gameId = Fizzmoor::Common::GameId::Placeholder;
    State state;
    int32_t numberOfIncreaseSamples = 0;
    int32_t numberOfDecreaseSamples = 0;
    bool shouldOverrideIndexForEditor = false;
    int32_t overrideIndexForEditor = 0;
    bool shouldOverrideFpsForEditor = false;
    float overrideFpsForEditor = 0.0f;
    bool shouldOverrideSpeedLevelForEditor = false;
    PoseDetectionSpeedLevel overrideSpeedLevelForEditor = PoseDetectionSpeedLevel::Unknown;
    float fpsThresholdForDecreasingQuality = 28.0f;
    float fpsThresholdForIncreasingQuality = 45.0f;
    engine::Ref<FPSCounter> fpsCounter;
    engine::ShadowQuality originalShadowQuality = engine::ShadowQuality::All;
    int32_t originalPixelLightCount = 0;

    // Where the device's speed level comes from; the benchmark's stored choice by default.
    std::function<PoseDetectionSpeedLevel()> speedLevelSource = &PoseDetectionSpeedLevels::FromStore;

    // "{index} ({numberOfSamplesToIncrease}|{numberOfSamplesToDecrease})".
    static std::string ToString(const State& state);

    PoseDetectionSpeedLevel GetSpeedLevel() const;
    float GetFps() const;
    // Applies the rung at the editor override index when active, else at state.index.
    void UpdateQualitySettings();
    void SaveStateToPlayerPrefsStore();
    // One frame-rate sample (the subscription to the meter calls it).
    void Adjust(float fps);

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;

private:
    void ApplyConfig(int index);
    bool EditorIndexOverride() const;

    bool started_ = false;
};
