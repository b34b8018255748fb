/*
 * Turns the session controller's start and end events into analytics calls. A start opens a
 * recording, restarts the session timer and launches a coroutine that sends statistics at
 * intervals; an end stops the timer and the metrics, then sends the closing record and a last set
 * of statistics. The two handlers and the coroutine share shouldSendStats and generation_, and the
 * coroutine checks both after each wait to learn whether its session still runs.
 */
#include "gameruntime/sessions/SessionAnalyticsTracker.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/util/GameId.h"

#include <fmt/format.h>

#include <cmath>

namespace Fizzmoor::Common {
namespace {

// Without a tracker the statistics still go out, unmeasured.
const GamePlayMetrics& MetricsOf(const MetricsTracker* tracker) {
    // Static because a reference to it is returned and must outlive the call.
    static const GamePlayMetrics kUnmeasured;
    return tracker ? static_cast<const GamePlayMetrics&>(*tracker) : kUnmeasured;
}

}  // namespace

void SessionAnalyticsTracker::OnStarted() {
    SetupBindings();
}

void SessionAnalyticsTracker::SetupBindings() {
    SessionController* controller = sessionController.get();
    if (!controller) {
        engine::LogWarning("SessionAnalyticsTracker: no session controller; no session is reported");
        return;
    }
    // Both handlers capture this, so their subscriptions are tied to the token of this component's
    // destruction.
    engine::CancellationToken lifetime = destroyCancellationToken();
    controller->sessionCreated.Subscribe(
        [this](const SessionController::SessionCreatedEvent& event) { TrackSessionStarted(event.session); }, lifetime);
    controller->sessionEnded.Subscribe(
        [this](const SessionController::SessionEndedEvent& event) {
            TrackSessionEnded(event.session, event.isEndedCompletely, event.isRestart);
        },
        lifetime);
}

std::shared_ptr<ActivityBase> SessionAnalyticsTracker::FindGame(const Session& session) const {
    for (const auto& game : gamesToTrack) {
        // Null entries in the list are skipped, and the first match wins when an id is listed
        // twice.
        if (game && game->id == session.gameId) return game;
    }
    engine::LogError(fmt::format("Unable to find activity by ID {0}.", GameIdMethods::Name(session.gameId)));
    return nullptr;
}

void SessionAnalyticsTracker::TrackSessionStarted(const std::shared_ptr<Session>& session) {
    if (!session) return;
    std::shared_ptr<ActivityBase> game = FindGame(*session);
    if (!game) return;
    AnalyticsManager::shared().StartRecordingGame(*game);
    if (SessionTimer* timer = sessionTimer.get()) {
        timer->Reset();
        timer->StartTimer();
    }
    if (enableTrackGameplayStatsPeriodically) {
        shouldSendStats = true;
        // Raised before the launch, because the routine copies generation_. An older routine still
        // in its delay would otherwise see shouldSendStats true again and go on beside the new
        // one.
        ++generation_;
        if (MetricsTracker* tracker = metricsTracker.get()) tracker->StartTracking();
        TrackGameplayStatsPeriodically(session).Forget("SessionAnalyticsTracker.TrackGameplayStatsPeriodically");
    }
}

// Takes the session by value: the coroutine frame then owns it across the waits, when the caller's
// reference may be gone.
engine::Task<void> SessionAnalyticsTracker::TrackGameplayStatsPeriodically(std::shared_ptr<Session> session) {
    if (!session) co_return;
    std::shared_ptr<ActivityBase> game = FindGame(*session);
    if (!game) co_return;
    const uint64_t generation = generation_;
    engine::CancellationToken token = destroyCancellationToken();
    co_await engine::Delay(kFirstStatsDelaySeconds, token);
    if (!StillSending(generation)) co_return;
    AnalyticsManager::shared().TrackGamePlayStats(*game, MetricsOf(metricsTracker.get()), kFirstStatsStamp,
                                                  session->localId);
    // A zero or negative interval would send without pause.
    const int32_t interval = trackGameplayStatsIntervalInSeconds > 0 ? trackGameplayStatsIntervalInSeconds : 10;
    int32_t seconds = 0;
    while (StillSending(generation)) {
        co_await engine::Delay(interval, token);
        // The session may have ended during the wait, so the state is checked again before
        // sending.
        if (!StillSending(generation)) co_return;
        // Adds up the intervals waited since the first send: with an interval of 10 the stamps are
        // "10s", "20s", "30s".
        seconds += interval;
        AnalyticsManager::shared().TrackGamePlayStats(*game, MetricsOf(metricsTracker.get()), fmt::format("{0}s", seconds),
                                                      session->localId);
    }
}

void SessionAnalyticsTracker::TrackSessionEnded(const std::shared_ptr<Session>& session, bool isEndedCompletely,
                                                bool isRestart) {
    if (!session) return;
    std::shared_ptr<ActivityBase> game = FindGame(*session);
    if (!game) return;
    shouldSendStats = false;
    // Without a timer the session is reported with a length of 0 seconds.
    float seconds = 0.0f;
    if (SessionTimer* timer = sessionTimer.get()) {
        timer->StopTimer();
        seconds = timer->timeElapsed;
    }
    MetricsTracker* tracker = metricsTracker.get();
    if (tracker) tracker->StopTracking();
    AnalyticsManager& analytics = AnalyticsManager::shared();
    // In the default rounding mode nearbyint takes halves to the even number: 12.5 s is reported
    // as 12 and 13.5 s as 14.
    analytics.EndRecordingGame(*game, session.get(), isEndedCompletely, static_cast<int>(std::nearbyint(seconds)),
                               isRestart);
    analytics.TrackGamePlayStats(*game, MetricsOf(tracker), kEndStatsStamp, session->localId);
}

}  // namespace Fizzmoor::Common
