#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/analytics/Session.h"
#include "foundation/util/SessionTimer.h"
#include "gameruntime/sessions/MetricsTracker.h"
#include "gameruntime/sessions/SessionController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// Reports a recorded play session to analytics: "start_recording" when the session controller
// makes a session, "game_play_stats" 2 s later and then every trackGameplayStatsIntervalInSeconds
// ("10s", "20s", ...) while it runs, and at its end "end_recording" with the session timer's seconds
// and a last "game_play_stats" stamped "end_of_game". Metric tracking runs from start to end.
// A session whose game is not in gamesToTrack is logged ("Unable to find activity by ID {0}.") and
// reported by none of the handlers. Each periodic routine stops once its own session has ended or
// a newer one has begun. Main thread.
class SessionAnalyticsTracker : public engine::Component {
public:
    static constexpr const char* kFirstStatsStamp = "2s";
    static constexpr const char* kEndStatsStamp = "end_of_game";
    static constexpr double kFirstStatsDelaySeconds = 2.0;

    engine::Ref<MetricsTracker> metricsTracker;
    std::vector<std::shared_ptr<ActivityBase>> gamesToTrack;
    engine::Ref<SessionTimer> sessionTimer;
    engine::Ref<SessionController> sessionController;
    bool enableTrackGameplayStatsPeriodically = true;
    int32_t trackGameplayStatsIntervalInSeconds = 10;
    // A session with periodic statistics runs.
    bool shouldSendStats = false;

    void TrackSessionStarted(const std::shared_ptr<Session>& session);
    void TrackSessionEnded(const std::shared_ptr<Session>& session, bool isEndedCompletely, bool isRestart);
    engine::Task<void> TrackGameplayStatsPeriodically(std::shared_ptr<Session> session);

    void OnStarted() override;

private:
    void SetupBindings();
    // The tracked game of the session; null, with the error logged, when there is none.
    std::shared_ptr<ActivityBase> FindGame(const Session& session) const;
    bool StillSending(uint64_t generation) const { return shouldSendStats && generation == generation_; }

    uint64_t generation_ = 0;
};

}  // namespace Fizzmoor::Common
