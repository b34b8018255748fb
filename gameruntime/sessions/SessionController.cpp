/*
 * Creates session records, announces their start and end through two message brokers and hands
 * finished sessions to the current gateway. EndSession only publishes; saving is a separate step
 * left to the subclasses, which choose between the plain and the battle record. A failure to start
 * the save ends in the log and does not reach the caller.
 */
#include "gameruntime/sessions/SessionController.h"

#include "engine/base/Log.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/util/RandomUtils.h"
#include "gameruntime/sessions/SessionGateway.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <exception>

namespace Fizzmoor::Common {
namespace {

constexpr int kLocalIdLength = 10;
// Ticks from 0001-01-01 to the Unix epoch.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

}  // namespace

platform::graphql::DateTimeOffset SessionController::LocalNow() {
    double utcSeconds = AppClock::UtcNowSeconds();
    // floor, not a plain cast, so that a time before the epoch also goes down to the whole second.
    std::time_t whole = static_cast<std::time_t>(std::floor(utcSeconds));
    std::tm local{};
    localtime_r(&whole, &local);
    // tm_gmtoff is in seconds east of UTC and holds for this very moment, daylight saving
    // included.
    int offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
    // Rounded to milliseconds first, then scaled: 1.5 s gives 1500 ms and 15,000,000 ticks.
    auto utcTicks = static_cast<int64_t>(std::llround(utcSeconds * 1000.0)) *
                    (platform::graphql::DateTimeOffset::TicksPerSecond / 1000);
    // The ticks are those of the local clock, so the offset is added: with an offset of 60
    // minutes, 12:00 UTC is passed as 13:00 and 60.
    return platform::graphql::DateTimeOffset(
        kUnixEpochTicks + utcTicks + offsetMinutes * platform::graphql::DateTimeOffset::TicksPerMinute, offsetMinutes);
}

std::shared_ptr<Session> SessionController::CreateSession(const ActivityBase& activity, bool isRecordingEnabled) {
    auto session = std::make_shared<Session>();
    session->localId = Utils::RandomUtils::NewParseLocalId(kLocalIdLength);
    session->gameId = activity.id;
    session->startTime = LocalNow();
    session->hasVideo = isRecordingEnabled && PlayerPrefsStore::saveSession();
    engine::LogInfo(fmt::format("SessionController: create session, game Id = {}, local Id = {}",
                                GameIdMethods::Name(activity.id), session->localId));
    // Published once the fields are filled, since listeners get this same object and look up the
    // game by its gameId.
    sessionCreated.Publish(SessionCreatedEvent{session});
    return session;
}

void SessionController::EndSession(const std::shared_ptr<Session>& session, bool isEndedCompletely, bool isRestart) {
    sessionEnded.Publish(SessionEndedEvent{session, isEndedCompletely, isRestart});
}

void SessionController::SaveSession(const Session& session, bool battle) {
    try {
        // Inside the try, so that an exception from the name lookup is logged too.
        std::string gameId = GameIdMethods::Name(session.gameId);
        if (battle) {
            SessionGateway::Current().StartCreateBattleSession(session, gameId);
        } else {
            SessionGateway::Current().StartCreateSession(session, gameId);
        }
    } catch (const std::exception& error) {
        Logger::LogError(std::string("Failed to save session: ") + error.what());
    } catch (...) {
        Logger::LogError("Failed to save session: unknown error");
    }
}

}  // namespace Fizzmoor::Common
