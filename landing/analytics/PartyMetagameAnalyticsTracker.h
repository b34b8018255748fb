#pragma once

#include "foundation/analytics/AnalyticsValue.h"
#include "foundation/util/GameId.h"
#include "foundation/util/Singleton.h"
#include "gameruntime/definitions/MetagameType.h"
#include "landing/analytics/IPartyMetagameAnalyticsValues.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// Follows one metagame at a time: keeps a record of tracking values per metagame kind, which the
// party flows update, and sends "view_metagame", "start_metagame" and "end_metagame". While it
// exists it is where the mini-game tracker reads the running metagame's kind. A scene singleton
// that must exist whenever the landing or a mini-game runs. Main thread.
class PartyMetagameAnalyticsTracker : public TrovaCommon::Singleton<PartyMetagameAnalyticsTracker> {
public:
    static constexpr const char* kNoTrackerForQuit = "Party metagame quit, but no active metagame tracker...skipping";
    static constexpr const char* kNoTrackerForEnd = "Party metagame ended, but no active metagame tracker...skipping";

    // The best-of-N match and the demo match.
    class BestOfNTrackingValues : public IPartyMetagameAnalyticsValues {
    public:
        explicit BestOfNTrackingValues(MetagameType type);
        MetagameType metagameType;
        bool setupStarted = false;
        bool setupCompleted = false;
        int32_t player1RoundsWon = 0;
        int32_t player2RoundsWon = 0;
        int32_t totalRoundsPlayed = 0;
        int32_t numberOfRounds = 0;
        std::string gameEndedOn;
        float startTime = 0.0f;
        float endTime = 0.0f;

        float duration() const { return endTime - startTime; }
        MetagameType type() const override { return metagameType; }
        AnalyticsValue analyticsProperties() const override;
        // Stores the game's member name, then the end time if unset.
        void SetMetagameExitAtGame(GameId gameId) override;
        void SetEndTimeIfNeeded() override;
    };

    class MiniGameCollectionTrackingValues : public IPartyMetagameAnalyticsValues {
    public:
        MiniGameCollectionTrackingValues();
        MetagameType metagameType = MetagameType::MiniGameCollection;
        float startTime = 0.0f;
        float endTime = 0.0f;
        std::vector<GameId> completedGameIds;
        std::vector<GameId> quitGameIds;

        float duration() const { return endTime - startTime; }
        MetagameType type() const override { return metagameType; }
        AnalyticsValue analyticsProperties() const override;
        void SetMetagameExitAtGame(GameId) override {}
        void SetEndTimeIfNeeded() override;
    };

    class GameOfTheDayTrackingValues : public IPartyMetagameAnalyticsValues {
    public:
        GameOfTheDayTrackingValues();
        MetagameType metagameType = MetagameType::GameOfTheDay;
        float startTime = 0.0f;
        float endTime = 0.0f;

        float duration() const { return endTime - startTime; }
        MetagameType type() const override { return metagameType; }
        AnalyticsValue analyticsProperties() const override;
        void SetMetagameExitAtGame(GameId) override {}
        void SetEndTimeIfNeeded() override;
    };

    // The displays the engine reports as connected; one unless the platform tells otherwise.
    static void SetDisplaysConnectedSource(std::function<int()> source);
    static int displaysConnected();

    std::shared_ptr<IPartyMetagameAnalyticsValues> activeMetagameTrackingValues;

    // The kind of the active record; Unknown when none is active.
    MetagameType metagameType() const;
    // Replaces the active record by a new one of that kind; Unknown keeps it. Chains.
    PartyMetagameAnalyticsTracker& InitTrackingValuesForType(MetagameType type);
    template <class T>
    T* GetActiveTracker() const {
        return dynamic_cast<T*>(activeMetagameTrackingValues.get());
    }
    void TrackViewMetagame(MetagameType type);
    void TrackStartMetagame(MetagameType type);
    void TrackQuitMetagame(GameId gameId);
    void TrackEndMetagameAndReset(const std::string& metagameEndReason);

    void SetSetupStarted();
    void SetSetupCompleted();
    void SetNumberOfRounds(int rounds);
    // 0 and 1 name the winner; any other value (a tie) counts for both.
    void SetRoundCompleted(int winningPlayerIndex);
    void SetGamePlayed(GameId gameId, bool isEndByUser);

    void OnCreated() override;
    void OnDestroyed() override;
    PartyMetagameAnalyticsTracker* GetThis() override { return this; }
};

}  // namespace Fizzmoor::Common
