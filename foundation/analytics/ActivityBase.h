#pragma once

#include "engine/core/Prefab.h"
#include "engine/reactive/Observable.h"
#include "foundation/analytics/IAnalyticsProperty.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/util/GameId.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The party-match settings asset; defined by the game runtime, which reads its fields.
class BestOfNMetagameConfig;

// The definition asset of one game: scene, texts and media, random-pick weights, time and score
// limits, match-highlight conditions and thumbnail timing. Copies share the two brokers (the asset
// is one object in the app; copies exist for tests and loaders). Main thread.
class ActivityBase : public IAnalyticsProperty {
public:
    using Unit = std::monostate;

    enum class ConditionOperator : int32_t { Or = 0, And = 1 };

    // Flags: which signed changes of the scene ask for a thumbnail.
    enum class ThumbnailCaptureTiming : int32_t {
        None = 0,
        PositiveScore = 1,
        NegativeScore = 2,
        GainHealth = 4,
        LoseHealth = 8
    };

    struct VideoRecordingCondition {
        enum class ConditionType : int32_t { Score = 0, Time = 1 };
        enum class ScoreUpdateMechanism : int32_t { Increment = 0, Decrement = 1 };

        ConditionType conditionType = ConditionType::Time;
        int32_t startDelay = 15;  // seconds of play, for Time
        ScoreUpdateMechanism scoreUpdateMechanism = ScoreUpdateMechanism::Increment;
        int32_t targetScore = 0;
        // Once true, stays true for the life of the asset.
        bool isFulfilled = false;
    };

    // A scene component whose signed changes can trigger a thumbnail: the health controller and the
    // one-score HUD implement it. Found in the active scene by SetupThumbnailCaptureTiming.
    class ThumbnailTimingSource {
    public:
        enum class Kind { Health, Score };
        virtual ~ThumbnailTimingSource() = default;
        virtual Kind thumbnailTimingKind() const = 0;
        // Every change as a signed delta, on the main thread.
        virtual engine::Observable<int> thumbnailTimingDeltas() const = 0;
    };

    Fizzmoor::Common::GameId id = Fizzmoor::Common::GameId::Placeholder;
    // The localised name, when one is set.
    std::optional<std::string> localizedName;
    // Key of the game's scene in the remote content.
    std::string sceneName;
    std::string thumbnail;
    std::string gameIcon;
    // Instruction videos.
    std::vector<std::string> videos;
    std::vector<std::string> localizedVideoNotes;
    std::string introAudio;
    bool shouldPlayIntroAudio = false;
    std::string introPlayAnimation;
    std::optional<std::string> localizedShortRule;
    // Signals that a thumbnail should be captured now.
    std::shared_ptr<AsyncMessageBroker<Unit>> doThumbnailCapture = std::make_shared<AsyncMessageBroker<Unit>>();
    float defaultWeight = 1.0f;
    bool hasSpecialBoost = false;
    // Last app version that gets the boost.
    std::string boostUntilVersion = "1.0";
    float boostWeight = 2.0f;
    float perPlayDecreaseRate = 0.8f;
    float perIdleIncreaseRate = 0.2f;
    bool enableTimeLimit = true;
    // Use customTimeLimit instead of the match default.
    bool overrideMetagameTimeLimit = false;
    int32_t customTimeLimit = 0;  // seconds
    // Supplies defaultGameDuration; nullptr when the asset names none.
    std::shared_ptr<const BestOfNMetagameConfig> metagameConfig;
    bool enableMaxScoreLimit = false;
    int32_t scoreMaximum = 0;
    bool enableMinScoreLimit = false;
    int32_t scoreMinimum = 0;
    engine::Prefab gameIconTemplate;
    engine::Prefab introPopup;
    bool allowSinglePlayerInDebug = false;  // not read
    ConditionOperator conditionOperator = ConditionOperator::Or;
    std::vector<VideoRecordingCondition> videoRecordingConditions{VideoRecordingCondition{}};
    float recordingDelay = 0.0f;  // seconds between the conditions holding and the recording starting
    float minVideoDuration = 2.5f;  // not read
    float maxVideoDuration = 6.0f;  // not read
    // Published when the highlight conditions hold.
    std::shared_ptr<AsyncMessageBroker<Unit>> shouldStartVideoRecording = std::make_shared<AsyncMessageBroker<Unit>>();
    ThumbnailCaptureTiming thumbnailCaptureTiming = ThumbnailCaptureTiming::PositiveScore;
    float captureCooldown = 5.0f;  // seconds: at most one thumbnail trigger per this time
    std::string description;  // not read
    std::string subtitle;     // not read
    std::string shortRule;
    std::vector<std::string> videoNotes;
    std::string playButtonText;  // not read

    // The localised name, else the display name of the game id.
    std::string name() const;
    std::string DisplayName() const { return name(); }

    // boostWeight while boosted (hasSpecialBoost and boostUntilVersion not lower than the running
    // app version), else defaultWeight.
    float randomnessWeight() const;

    // "game_id" and "game_name"; with a stored player count above 0 for this game, "game_id"
    // becomes the member name followed by the count and "P", and "num_of_players" is added.
    AnalyticsValue analyticsProperties() const override;

    // The localised short rule, else shortRule, else "Please provide short rule for the game.".
    std::string GetShortRuleText() const;
    // The localised notes when there is at least one, else videoNotes.
    std::vector<std::string> GetVideoNotes() const;

    // Tests the conditions of `type` against `value` (elapsed seconds or a side's score), then
    // publishes shouldStartVideoRecording while the operator's rule holds, on every call.
    // Throws std::out_of_range for an operator outside the enumeration.
    void CheckVideoRecordingCondition(VideoRecordingCondition::ConditionType type, int value);

    // Binds the thumbnail timing to the active scene's first health source and first score source
    // (each may be absent), for that component's lifetime: the first change of every
    // captureCooldown seconds is delivered two engine frames later and, when its flag is in
    // thumbnailCaptureTiming, publishes doThumbnailCapture. Called on entering Playing.
    void SetupThumbnailCaptureTiming();
};

constexpr ActivityBase::ThumbnailCaptureTiming operator|(ActivityBase::ThumbnailCaptureTiming a,
                                                         ActivityBase::ThumbnailCaptureTiming b) {
    return static_cast<ActivityBase::ThumbnailCaptureTiming>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(ActivityBase::ThumbnailCaptureTiming value, ActivityBase::ThumbnailCaptureTiming flag) {
    return (static_cast<int32_t>(value) & static_cast<int32_t>(flag)) != 0;
}
