/*
 * Works out what a game definition offers at run time: texts with their fallbacks, the random-pick
 * weight, analytics values and two signals. CheckVideoRecordingCondition marks conditions as
 * fulfilled and publishes the recording signal once their operator is satisfied.
 * SetupThumbnailCaptureTiming listens to signed changes in the scene, sorts them with FlagFor and
 * publishes the thumbnail signal through PublishAfterFrames. Copies of a definition share the
 * brokers, but each keeps its own fulfilled marks.
 */
#include "foundation/analytics/ActivityBase.h"

#include "engine/async/Awaitables.h"
#include "engine/core/Component.h"
#include "engine/core/SceneManager.h"
#include "engine/time/Time.h"
#include "foundation/config/VersionUtils.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "platform/devicestatus/IDeviceStatus.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr const char* kMissingShortRule = "Please provide short rule for the game.";
// The thumbnail request of a change waits this many frames, so the change is on screen first.
constexpr int kThumbnailDelayFrames = 2;

using Condition = ActivityBase::VideoRecordingCondition;

// Limits are inclusive: a startDelay of 15 holds at 15 but not at 14. A Decrement score holds once
// it has come down to the target, so with target 3 it holds at 3 and 2, not at 4.
bool Holds(const Condition& condition, int value) {
    switch (condition.conditionType) {
        case Condition::ConditionType::Time: return value >= condition.startDelay;
        case Condition::ConditionType::Score:
            return condition.scoreUpdateMechanism == Condition::ScoreUpdateMechanism::Increment
                       ? value >= condition.targetScore
                       : condition.targetScore >= value;
    }
    return false;
}

// Only the sign counts: +3 on Health gives GainHealth, -1 on Score gives NegativeScore. Zero gives
// None, which the subscriber drops.
ActivityBase::ThumbnailCaptureTiming FlagFor(ActivityBase::ThumbnailTimingSource::Kind kind, int delta) {
    using Timing = ActivityBase::ThumbnailCaptureTiming;
    if (delta == 0) return Timing::None;
    if (kind == ActivityBase::ThumbnailTimingSource::Kind::Health) {
        return delta > 0 ? Timing::GainHealth : Timing::LoseHealth;
    }
    return delta > 0 ? Timing::PositiveScore : Timing::NegativeScore;
}

// The broker is taken by value, so it stays alive in the coroutine even if the definition is gone
// before the frames have passed.
engine::Task<> PublishAfterFrames(std::shared_ptr<AsyncMessageBroker<ActivityBase::Unit>> broker,
                                  engine::CancellationToken token) {
    for (int i = 0; i < kThumbnailDelayFrames; ++i) co_await engine::NextFrame(token);
    // The source may have been destroyed during the wait, in which case nothing is published.
    if (token.IsCancellationRequested()) co_return;
    broker->Publish(ActivityBase::Unit{});
}

}  // namespace

std::string ActivityBase::name() const {
    return localizedName ? *localizedName : Fizzmoor::Common::GameIdMethods::DisplayName(id);
}

float ActivityBase::randomnessWeight() const {
    // An equal version still gets the boost: "1.0" boosts app 1.0 but not 1.1. Without the flag
    // the versions are not compared.
    if (hasSpecialBoost &&
        VersionUtils::CompareVersion(boostUntilVersion, platform::IDeviceStatus::Current().appVersion()) >= 0) {
        return boostWeight;
    }
    return defaultWeight;
}

AnalyticsValue ActivityBase::analyticsProperties() const {
    std::string gameId = Fizzmoor::Common::GameIdMethods::Name(id);
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("game_id", gameId).Set("game_name", name());
    auto settings = PlayerPrefsStore::flexiblePlayerSettings();
    auto found = settings.find(id);
    // A stored count of 0 is treated like no entry, leaving the plain id.
    if (found != settings.end() && found->second > 0) {
        // Replaces the id set above: a count of 4 turns the name X into "X4P".
        props.Set("game_id", gameId + std::to_string(found->second) + "P");
        props.Set("num_of_players", found->second);
    }
    return props;
}

std::string ActivityBase::GetShortRuleText() const {
    // A localised rule that is set but empty is returned as it is; only shortRule is tested for
    // emptiness.
    if (localizedShortRule) return *localizedShortRule;
    if (!shortRule.empty()) return shortRule;
    return kMissingShortRule;
}

std::vector<std::string> ActivityBase::GetVideoNotes() const {
    return localizedVideoNotes.empty() ? videoNotes : localizedVideoNotes;
}

void ActivityBase::CheckVideoRecordingCondition(VideoRecordingCondition::ConditionType type, int value) {
    for (auto& condition : videoRecordingConditions) {
        // A fulfilled condition is not tested again, so a score that later drops back does not
        // undo it. This lets And combine conditions met at different times: time 15 reached first,
        // the target score minutes later.
        if (condition.conditionType != type || condition.isFulfilled) continue;
        if (Holds(condition, value)) condition.isFulfilled = true;
    }
    auto fulfilled = [](const VideoRecordingCondition& c) { return c.isFulfilled; };
    bool holds = false;
    switch (conditionOperator) {
        case ConditionOperator::Or:
            // With an empty list Or never holds.
            holds = std::any_of(videoRecordingConditions.begin(), videoRecordingConditions.end(), fulfilled);
            break;
        case ConditionOperator::And:
            // With an empty list And holds at once, so each call publishes.
            holds = std::all_of(videoRecordingConditions.begin(), videoRecordingConditions.end(), fulfilled);
            break;
        default:
            throw std::out_of_range("conditionOperator: " + std::to_string(static_cast<int32_t>(conditionOperator)));
    }
    if (holds) shouldStartVideoRecording->Publish(Unit{});
}

void ActivityBase::SetupThumbnailCaptureTiming() {
    const ThumbnailTimingSource* health = nullptr;
    const ThumbnailTimingSource* score = nullptr;
    for (ThumbnailTimingSource* source : engine::FindObjectsOfType<ThumbnailTimingSource>()) {
        // A reference to one of the two pointers, so the first source found of each kind is kept
        // and later ones are passed over.
        auto& slot = source->thumbnailTimingKind() == ThumbnailTimingSource::Kind::Health ? health : score;
        if (!slot) slot = source;
    }
    for (const ThumbnailTimingSource* source : {health, score}) {
        if (!source) continue;
        // The interface is separate from Component, and the lifetime token comes from the
        // component side, so a source that is not a component is skipped.
        auto* component = dynamic_cast<const engine::Component*>(source);
        if (!component) continue;
        // Used twice: it ends the subscription with the component and cancels a publication still
        // waiting for its frames.
        engine::CancellationToken lifetime = component->destroyCancellationToken();
        ThumbnailTimingSource::Kind kind = source->thumbnailTimingKind();
        // Copied so that the subscription doesn't refer to this object. Later changes to the
        // timing flags or the cooldown count only after another setup.
        ThumbnailCaptureTiming timing = thumbnailCaptureTiming;
        auto broker = doThumbnailCapture;
        // The throttle comes before the flag test, so an unwanted change also uses up the
        // cooldown: with PositiveScore and 5 s, a -1 at 0 s suppresses a +1 at 2 s. Health and
        // score are throttled separately.
        source->thumbnailTimingDeltas()
            .ThrottleFirst(captureCooldown)
            .Subscribe([kind, timing, broker, lifetime](const int& delta) {
                ThumbnailCaptureTiming flag = FlagFor(kind, delta);
                if (flag == ThumbnailCaptureTiming::None || !HasFlag(timing, flag)) return;
                PublishAfterFrames(broker, lifetime).Forget("thumbnail timing");
            })
            .AddTo(lifetime);
    }
}
