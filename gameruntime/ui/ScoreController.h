#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/messaging/AsyncMessageBroker.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>

namespace Fizzmoor::Common {

class Scoreboard;

// The one-score HUD of single-score scenes (found by the tag "ScoreController"): one running
// score, shown on a scoreboard, with a personal-record celebration and a floating "+N" label.
// Its changes drive the game definition's score thumbnail timing.
class ScoreController : public engine::Component, public ActivityBase::ThumbnailTimingSource {
public:
    static constexpr const char* kTag = "ScoreController";

    enum class ScoreType : int32_t { Score = 0, Time = 1, Fraction = 2 };

    struct PopScoreConfig {
        engine::Prefab templateObject;  // holds a PopScore
        int32_t displayScore = 0;
        glm::vec3 position{0.0f};
        std::optional<glm::vec4> overrideColor;
    };

    // Made into `scoreboard` at start when that is not set.
    std::optional<engine::Prefab> scoreboardTemplate;
    engine::Ref<Scoreboard> scoreboard;
    // (score, delta) on every change.
    engine::Event<int32_t, int32_t> scoreUpdated;
    int32_t score = 0;
    int32_t prevScore = 0;
    // The player's best score; 0 when none is known.
    int32_t personalRecord = 0;
    // Each change's delta.
    AsyncMessageBroker<int32_t> onScoreUpdated;

    void UpdateScore(int32_t scoreDelta, const std::optional<PopScoreConfig>& config = std::nullopt);
    void UpdatePersonalRecord(float highScore);

    // Score; the deltas of onScoreUpdated.
    Kind thumbnailTimingKind() const override { return Kind::Score; }
    engine::Observable<int> thumbnailTimingDeltas() const override { return onScoreUpdated.AsAsyncEnumerable(); }

    void OnStarted() override;
    void OnFrame() override;
};

}  // namespace Fizzmoor::Common
