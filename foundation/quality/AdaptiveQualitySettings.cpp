/*
 * Moves the rendering quality up and down a ladder of configurations, where rung 0 is the highest
 * quality and the last rung the lightest. At start it picks a rung from the stored state or the
 * device's speed level, applies it, and subscribes to the frame rate. Each later sample goes
 * through Adjust, which may step one rung, or further when the speed level demands it, and then
 * saves and applies the result. Sample thresholds kept beside the index make switching back and
 * forth progressively harder. On destruction the engine settings found at start are put back.
 */
#include "foundation/quality/AdaptiveQualitySettings.h"

#include "engine/core/GameObject.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"

#include <fmt/format.h>

using Fizzmoor::Common::GameId;
using Fizzmoor::Common::GameIdMethods;

#include <algorithm>
#include <cmath>

std::string AdaptiveQualitySettings::ToString(const State& s) {
    return fmt::format("{0} ({1}|{2})", s.index, s.numberOfSamplesToIncrease, s.numberOfSamplesToDecrease);
}

// With no source the level is Unknown, which starts on rung 0 like Pass and forces nothing later.
PoseDetectionSpeedLevel AdaptiveQualitySettings::GetSpeedLevel() const {
    if (PlatformUtils::isEditor && shouldOverrideSpeedLevelForEditor) return overrideSpeedLevelForEditor;
    return speedLevelSource ? speedLevelSource() : PoseDetectionSpeedLevel::Unknown;
}

float AdaptiveQualitySettings::GetFps() const {
    if (PlatformUtils::isEditor && shouldOverrideFpsForEditor) return overrideFpsForEditor;
    const FPSCounter* counter = fpsCounter.get();
    return counter ? counter->fps().Value() : 0.0f;
}

bool AdaptiveQualitySettings::EditorIndexOverride() const { return PlatformUtils::isEditor && shouldOverrideIndexForEditor; }

void AdaptiveQualitySettings::UpdateQualitySettings() {
    // The editor override changes which rung is applied, not state.index, so it is not saved as
    // the player's rung.
    ApplyConfig(EditorIndexOverride() ? overrideIndexForEditor : state.index);
}

void AdaptiveQualitySettings::ApplyConfig(int index) {
    if (index < 0 || index >= static_cast<int>(configs.size())) {
        Logger::LogError(fmt::format("AdaptiveQualitySettings: no quality configuration at index {} of {}", index,
                                     configs.size()));
        return;
    }
    // A setting that the rung does not override keeps the value it has in the engine at that
    // moment.
    const Config& config = configs[static_cast<size_t>(index)];
    if (config.shouldOverrideShadows) engine::QualitySettings::SetShadows(config.shadows);
    if (config.shouldOverridePixelLightCount) engine::QualitySettings::SetPixelLightCount(config.overridePixelLightCount);
    if (config.customFunction) config.customFunction();
}

void AdaptiveQualitySettings::SaveStateToPlayerPrefsStore() {
    // The store is written as a whole map, so it is read first to keep the entries of other games.
    std::map<GameId, State> stored = PlayerPrefsStore::adaptiveQualitySettings();
    stored[gameId] = state;
    PlayerPrefsStore::SetAdaptiveQualitySettings(stored);
}

void AdaptiveQualitySettings::OnCreated() { fpsCounter = GetComponent<FPSCounter>(); }

void AdaptiveQualitySettings::OnStarted() {
    // Captured before the first rung is applied; afterwards the engine would return the ladder's
    // values, and OnDestroyed could not restore the real ones.
    originalShadowQuality = engine::QualitySettings::shadows();
    originalPixelLightCount = engine::QualitySettings::pixelLightCount();
    started_ = true;
    if (configs.empty()) {
        Logger::LogError("AdaptiveQualitySettings: the quality ladder of " + GameIdMethods::Name(gameId) +
                         " has no rungs; the rendering quality is left as it is");
        return;
    }
    const int last = static_cast<int>(configs.size()) - 1;
    const PoseDetectionSpeedLevel speed = GetSpeedLevel();
    const std::map<GameId, State> stored = PlayerPrefsStore::adaptiveQualitySettings();
    if (auto found = stored.find(gameId); found != stored.end()) {
        state = found->second;
        // A stored index may not fit the present ladder. With three rungs, a stored 5 becomes 2.
        if (state.index < 0 || state.index > last) {
            Logger::LogError(fmt::format("AdaptiveQualitySettings: stored quality index {} is outside the ladder 0..{}; using {}",
                                         state.index, last, std::clamp(state.index, 0, last)));
            state.index = std::clamp(state.index, 0, last);
        }
        // The speed level overrides the stored rung: Block goes to the last one, and Warn keeps
        // off rung 0 unless the ladder has no other.
        if (speed == PoseDetectionSpeedLevel::Block) {
            state.index = last;
        } else if (speed == PoseDetectionSpeedLevel::Warn && state.index == 0) {
            state.index = configs.size() == 1 ? last : 1;
        }
        // Takes a quarter off each threshold on every load, rounding down but not below 1, so old
        // reluctance to switch fades: 8 becomes 6, then 4, 3, 2 and 1. The reduced values reach
        // the store at the next rung change.
        auto decay = [](int32_t value) { return std::max(static_cast<int32_t>(std::floor(value * 0.75)), int32_t{1}); };
        state.numberOfSamplesToIncrease = decay(state.numberOfSamplesToIncrease);
        state.numberOfSamplesToDecrease = decay(state.numberOfSamplesToDecrease);
        Logger::Log(fmt::format("AdaptiveQualitySettings: Loaded from store. Using quality settings with index {0}",
                                ToString(state)));
    } else {
        switch (speed) {
            case PoseDetectionSpeedLevel::Unknown:
            case PoseDetectionSpeedLevel::Pass: state.index = 0; break;
            case PoseDetectionSpeedLevel::Warn: state.index = std::min(1, last); break;
            case PoseDetectionSpeedLevel::Block: state.index = last; break;
        }
        state.numberOfSamplesToIncrease = 1;
        state.numberOfSamplesToDecrease = 1;
        Logger::Log(fmt::format("AdaptiveQualitySettings: Can't load from store. Using quality settings with index {0}",
                                state.index));
    }
    UpdateQualitySettings();
    FPSCounter* counter = fpsCounter.get();
    if (!counter) {
        Logger::LogError("AdaptiveQualitySettings: no FPSCounter on " + gameObject().name() + "; the quality stays at the start rung");
        return;
    }
    // Zeros before the first real reading are skipped, since they would count as a very low frame
    // rate and lower the quality at once. Later zeros do count. The callback captures this, so the
    // subscription is tied to the component's destroy token.
    auto leading = std::make_shared<bool>(true);
    counter->fps()
        .Subscribe([this, leading](const float& value) {
            if (*leading && value == 0.0f) return;
            *leading = false;
            if (EditorIndexOverride()) return;
            Adjust(GetFps());
        })
        .AddTo(destroyCancellationToken());
}

// The "increase" counter and threshold refer to the index, so they count low-fps samples and lead
// to lower quality. A sample for one direction clears the other counter; one between the two fps
// limits leaves both as they are.
void AdaptiveQualitySettings::Adjust(float f) {
    if (configs.empty()) return;
    const PoseDetectionSpeedLevel s = GetSpeedLevel();
    const int i = state.index;
    const int last = static_cast<int>(configs.size()) - 1;
    int target = i;
    if (f < fpsThresholdForDecreasingQuality && i < last) {
        ++numberOfIncreaseSamples;
        numberOfDecreaseSamples = 0;
        target = i + 1;
    } else if (i > 0 && f > fpsThresholdForIncreasingQuality) {
        numberOfIncreaseSamples = 0;
        ++numberOfDecreaseSamples;
        target = i - 1;
    }
    // A forced move skips the sample thresholds. On rung 0 under Warn, a good frame rate still
    // leads to rung 1 straight away; on rung 1, a wish to go back to 0 is turned into staying.
    bool forced = false;
    if (s == PoseDetectionSpeedLevel::Warn && target == 0) {
        // A one-rung ladder has no rung 1 to hold.
        target = std::min(1, last);
        forced = target != 0;
    } else if (s == PoseDetectionSpeedLevel::Block) {
        forced = target != last;
        target = last;
    }
    if (target == i) return;
    // At most one counter is above zero after a sample, so the move waits until that one reaches
    // its threshold.
    if (!forced && numberOfIncreaseSamples < state.numberOfSamplesToIncrease &&
        numberOfDecreaseSamples < state.numberOfSamplesToDecrease) {
        return;
    }
    // Makes the reverse move harder and a further move the same way easier. From index 0 with
    // (1|1), one low sample gives 1 (1|2), so two high samples are then needed to return, which
    // gives 0 (2|1).
    if (target > i) {
        state.numberOfSamplesToIncrease = std::max(state.numberOfSamplesToIncrease / 2, 1);
        state.numberOfSamplesToDecrease = state.numberOfSamplesToDecrease * 2;
    } else {
        state.numberOfSamplesToIncrease = state.numberOfSamplesToIncrease * 2;
        state.numberOfSamplesToDecrease = std::max(state.numberOfSamplesToDecrease / 2, 1);
    }
    state.index = target;
    SaveStateToPlayerPrefsStore();
    UpdateQualitySettings();
    const std::string reason = forced ? fmt::format("speed level is {0}", PoseDetectionSpeedLevels::Name(s))
                                      : fmt::format("fps is {0}", f);
    Logger::Log(fmt::format("AdaptiveQualitySettings: Changed quality index {0} because {1}", ToString(state), reason));
}

void AdaptiveQualitySettings::OnDestroyed() {
    // Before OnStarted nothing has been captured, so restoring would write meaningless values to
    // the engine.
    if (!started_) return;
    engine::QualitySettings::SetShadows(originalShadowQuality);
    engine::QualitySettings::SetPixelLightCount(originalPixelLightCount);
}
