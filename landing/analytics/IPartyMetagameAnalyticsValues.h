#pragma once

#include "foundation/analytics/AnalyticsValue.h"
#include "foundation/util/GameId.h"
#include "gameruntime/definitions/MetagameType.h"

namespace Fizzmoor::Common {

// The tracking values of one metagame. Times are the engine's game clock (scaled seconds since
// start-up); an end time of 0 means the metagame has not ended.
class IPartyMetagameAnalyticsValues {
public:
    virtual ~IPartyMetagameAnalyticsValues() = default;
    virtual MetagameType type() const = 0;
    // One text property per field in declaration order, then per derived value, named after it.
    virtual AnalyticsValue analyticsProperties() const = 0;
    virtual void SetMetagameExitAtGame(GameId gameId) = 0;
    // Stores the game clock as the end time only while it is still 0.
    virtual void SetEndTimeIfNeeded() = 0;
};

}  // namespace Fizzmoor::Common
