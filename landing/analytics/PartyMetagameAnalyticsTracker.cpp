/*
 * Records what happens during one metagame and turns it into analytics events.
 * InitTrackingValuesForType creates the record and thereby starts its clock, the setters fill it
 * in, and TrackEndMetagameAndReset stamps the end, sends the record and drops it. Setters look the
 * record up by its concrete type, so a call meant for another kind of metagame does nothing. Two
 * sources connect the tracker to its surroundings: a process-wide function that supplies the
 * number of displays, and a callback through which the mini-game tracker reads the running kind.
 */
#include "landing/analytics/PartyMetagameAnalyticsTracker.h"

#include "engine/base/Log.h"
#include "engine/time/Time.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/analytics/ObjectExtensions.h"
#include "foundation/util/FloatExtensions.h"
#include "gameruntime/core/PartyMinigameAnalyticsTracker.h"
#include "gameruntime/definitions/MetagameTypeExtensions.h"

namespace Fizzmoor::Common {
namespace {

// Keeping the function in a local static creates it on first use, so a source can be set at any
// point of start-up. Setter and reader share it through the returned reference.
std::function<int()>& DisplaysSource() {
    static std::function<int()> source;
    return source;
}

// Narrowed to float because the records keep their start and end times as floats.
float GameClock() { return static_cast<float>(engine::Time::time()); }

// One text property per member, the way the records are reflected: numbers and flags by their
// text form, enumerations and lists of game ids by member name.
class Properties {
public:
    // Catches every type without an overload of its own. The two overloads below win for a
    // MetagameType and a list of game ids, because a non-template function is preferred on an
    // equal match.
    template <class T>
    Properties& Add(const char* name, const T& value) {
        out_.Set(name, Extensions::ObjectExtensions::TextForm(value));
        return *this;
    }
    Properties& Add(const char* name, MetagameType value) {
        out_.Set(name, EnumName(value));
        return *this;
    }
    Properties& Add(const char* name, const std::vector<GameId>& ids) {
        // Created explicitly as an array, so an empty list is sent as [] and not as null.
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        for (GameId id : ids) names.push_back(GameIdMethods::Name(id));
        out_.Set(name, names);
        return *this;
    }
    // Moves the collected object out, so this has to be the last call of a chain.
    AnalyticsValue Take() { return std::move(out_); }

private:
    AnalyticsValue out_ = AnalyticsValue::Object();
};

}  // namespace

// Setting an empty function brings back the default of one display.
void PartyMetagameAnalyticsTracker::SetDisplaysConnectedSource(std::function<int()> source) {
    DisplaysSource() = std::move(source);
}

// The source is asked on each call, so a record reports the displays connected when it is sent,
// not when the metagame began.
int PartyMetagameAnalyticsTracker::displaysConnected() { return DisplaysSource() ? DisplaysSource()() : 1; }

// The kind is passed in because QuickMatch and Demo share this record.
PartyMetagameAnalyticsTracker::BestOfNTrackingValues::BestOfNTrackingValues(MetagameType type)
    : metagameType(type), startTime(GameClock()) {}

// The keys go out in the order of these calls, and a test compares that order. Before the end,
// endTime is 0 and the duration is negative: a match begun at 2 s reports -2 in its start event.
AnalyticsValue PartyMetagameAnalyticsTracker::BestOfNTrackingValues::analyticsProperties() const {
    return Properties()
        .Add("metagameType", metagameType)
        .Add("setupStarted", setupStarted)
        .Add("setupCompleted", setupCompleted)
        .Add("player1RoundsWon", player1RoundsWon)
        .Add("player2RoundsWon", player2RoundsWon)
        .Add("totalRoundsPlayed", totalRoundsPlayed)
        .Add("numberOfRounds", numberOfRounds)
        .Add("gameEndedOn", gameEndedOn)
        .Add("startTime", startTime)
        .Add("endTime", endTime)
        .Add("duration", duration())
        .Add("durationBucket", Extensions::FloatExtensions::AsDurationString(duration()))
        .Add("displaysConnected", displaysConnected())
        .Take();
}

void PartyMetagameAnalyticsTracker::BestOfNTrackingValues::SetMetagameExitAtGame(GameId gameId) {
    gameEndedOn = GameIdMethods::Name(gameId);
    SetEndTimeIfNeeded();
}

void PartyMetagameAnalyticsTracker::BestOfNTrackingValues::SetEndTimeIfNeeded() {
    // Zero doubles as the "not ended" mark, so the first stamp wins. A quit stamps the time here
    // and the later call from TrackEndMetagameAndReset leaves it alone.
    if (endTime == 0.0f) endTime = GameClock();
}

PartyMetagameAnalyticsTracker::MiniGameCollectionTrackingValues::MiniGameCollectionTrackingValues()
    : startTime(GameClock()) {}

AnalyticsValue PartyMetagameAnalyticsTracker::MiniGameCollectionTrackingValues::analyticsProperties() const {
    // Both counts come from the list lengths, so a game played twice counts twice. Two completed
    // games and one quit give a total of 3 started.
    int32_t played = static_cast<int32_t>(completedGameIds.size());
    int32_t quit = static_cast<int32_t>(quitGameIds.size());
    return Properties()
        .Add("metagameType", metagameType)
        .Add("startTime", startTime)
        .Add("endTime", endTime)
        .Add("completedGameIds", completedGameIds)
        .Add("quitGameIds", quitGameIds)
        .Add("duration", duration())
        .Add("gamesPlayedCompletely", played)
        .Add("gamesQuit", quit)
        .Add("totalGamesStarted", played + quit)
        .Add("durationBucket", Extensions::FloatExtensions::AsDurationString(duration()))
        .Add("displaysConnected", displaysConnected())
        .Take();
}

void PartyMetagameAnalyticsTracker::MiniGameCollectionTrackingValues::SetEndTimeIfNeeded() {
    if (endTime == 0.0f) endTime = GameClock();
}

PartyMetagameAnalyticsTracker::GameOfTheDayTrackingValues::GameOfTheDayTrackingValues() : startTime(GameClock()) {}

// Sends neither a duration bucket nor a display count, unlike the other two records.
AnalyticsValue PartyMetagameAnalyticsTracker::GameOfTheDayTrackingValues::analyticsProperties() const {
    return Properties()
        .Add("metagameType", metagameType)
        .Add("startTime", startTime)
        .Add("endTime", endTime)
        .Add("duration", duration())
        .Take();
}

void PartyMetagameAnalyticsTracker::GameOfTheDayTrackingValues::SetEndTimeIfNeeded() {
    if (endTime == 0.0f) endTime = GameClock();
}

void PartyMetagameAnalyticsTracker::OnCreated() {
    Singleton::OnCreated();
    // A duplicate about to remove itself must not register, or it would take the source over from
    // the instance that stays. The flag is read after the base call, which is where the singleton
    // handling runs.
    if (willKillItself) return;
    engine::Ref<PartyMetagameAnalyticsTracker> self(this);
    // The callback tests the reference on each call and answers Unknown once it no longer points
    // to a tracker.
    PartyMinigameAnalyticsTracker::SetMetagameTypeSource(
        [self] { return self ? self->metagameType() : MetagameType::Unknown; });
}

void PartyMetagameAnalyticsTracker::OnDestroyed() {
    // A duplicate that goes away while another instance lives leaves that instance's source in
    // place.
    if (Instance() == this || !Instance()) PartyMinigameAnalyticsTracker::SetMetagameTypeSource(nullptr);
}

MetagameType PartyMetagameAnalyticsTracker::metagameType() const {
    return activeMetagameTrackingValues ? activeMetagameTrackingValues->type() : MetagameType::Unknown;
}

// A record still active is discarded without an end event, so end the previous metagame first if
// it is to be reported.
PartyMetagameAnalyticsTracker& PartyMetagameAnalyticsTracker::InitTrackingValuesForType(MetagameType type) {
    switch (type) {
        case MetagameType::QuickMatch:
        case MetagameType::Demo: activeMetagameTrackingValues = std::make_shared<BestOfNTrackingValues>(type); break;
        case MetagameType::MiniGameCollection:
            activeMetagameTrackingValues = std::make_shared<MiniGameCollectionTrackingValues>();
            break;
        case MetagameType::GameOfTheDay: activeMetagameTrackingValues = std::make_shared<GameOfTheDayTrackingValues>(); break;
        default: break;
    }
    return *this;
}

void PartyMetagameAnalyticsTracker::TrackViewMetagame(MetagameType type) {
    AnalyticsManager::shared().TrackEvent(
        "view_metagame", AnalyticsValue::Object().Set(MetagameTypeExtensions::GetAnalyticsKey(type),
                                                     MetagameTypeExtensions::GetAnalyticsValue(type)));
}

void PartyMetagameAnalyticsTracker::TrackStartMetagame(MetagameType type) {
    AnalyticsValue properties = AnalyticsValue::Object().Set(MetagameTypeExtensions::GetAnalyticsKey(type),
                                                             MetagameTypeExtensions::GetAnalyticsValue(type));
    if (activeMetagameTrackingValues) {
        // Held in a named variable because items() refers to the JSON object; iterating over a
        // temporary would leave the loop with a dangling reference.
        AnalyticsValue record = activeMetagameTrackingValues->analyticsProperties();
        for (auto& [key, value] : record.json().items()) properties.json()[key] = value;
    }
    AnalyticsManager::shared().TrackEvent("start_metagame", std::move(properties));
}

void PartyMetagameAnalyticsTracker::TrackQuitMetagame(GameId gameId) {
    if (!activeMetagameTrackingValues) {
        engine::LogError(kNoTrackerForQuit);
        return;
    }
    // Has to come before the call below, which sends the record and then releases it.
    activeMetagameTrackingValues->SetMetagameExitAtGame(gameId);
    TrackEndMetagameAndReset("user_quit_" + GameIdMethods::Name(gameId));
}

// The order matters: the end time is set before the properties are read, so the duration is final,
// and the record is released last, so a second end only logs an error. The log line is written
// before the reason is added and does not contain it.
void PartyMetagameAnalyticsTracker::TrackEndMetagameAndReset(const std::string& metagameEndReason) {
    if (!activeMetagameTrackingValues) {
        engine::LogError(kNoTrackerForEnd);
        return;
    }
    activeMetagameTrackingValues->SetEndTimeIfNeeded();
    AnalyticsValue properties = activeMetagameTrackingValues->analyticsProperties();
    engine::LogInfo("Analytics: " + properties.json().dump());
    properties.Set("gameEndedReason", metagameEndReason);
    AnalyticsManager::shared().TrackEvent("end_metagame", std::move(properties));
    activeMetagameTrackingValues.reset();
}

void PartyMetagameAnalyticsTracker::SetSetupStarted() {
    // The lookup gives null when no record is active or it is of another kind, so the party flows
    // may call these setters during any metagame.
    if (auto* record = GetActiveTracker<BestOfNTrackingValues>()) record->setupStarted = true;
}

void PartyMetagameAnalyticsTracker::SetSetupCompleted() {
    if (auto* record = GetActiveTracker<BestOfNTrackingValues>()) record->setupCompleted = true;
}

void PartyMetagameAnalyticsTracker::SetNumberOfRounds(int rounds) {
    if (auto* record = GetActiveTracker<BestOfNTrackingValues>()) record->numberOfRounds = rounds;
}

// Winners 0, 2 and 1 in turn give two wins to each player over three rounds, so with ties the wins
// add up to more than the rounds played.
void PartyMetagameAnalyticsTracker::SetRoundCompleted(int winningPlayerIndex) {
    auto* record = GetActiveTracker<BestOfNTrackingValues>();
    if (!record) return;
    record->totalRoundsPlayed += 1;
    if (winningPlayerIndex == 0) {
        record->player1RoundsWon += 1;
    } else if (winningPlayerIndex == 1) {
        record->player2RoundsWon += 1;
    } else {
        record->player1RoundsWon += 1;
        record->player2RoundsWon += 1;
    }
}

// Only a collection keeps these lists. Games are appended in the order played, and repeats are
// kept.
void PartyMetagameAnalyticsTracker::SetGamePlayed(GameId gameId, bool isEndByUser) {
    auto* record = GetActiveTracker<MiniGameCollectionTrackingValues>();
    if (!record) return;
    (isEndByUser ? record->quitGameIds : record->completedGameIds).push_back(gameId);
}

}  // namespace Fizzmoor::Common
