#pragma once

#include "foundation/analytics/IAnalyticsProperty.h"
#include "foundation/util/GameId.h"

#include <optional>
#include <string>
#include <vector>

// The definition of one game, as far as the app foundation reads it; the game runtime owns the
// full asset.
class ActivityBase : public IAnalyticsProperty {
public:
    Fizzmoor::Common::GameId id = Fizzmoor::Common::GameId::Placeholder;
    // The localised name, when one is set.
    std::optional<std::string> localizedName;
    std::string thumbnail;
    std::vector<std::string> videos;
    std::vector<std::string> videoNotes;

    // The localised name, else the display name of the game id.
    std::string DisplayName() const;

    // "game_id" and "game_name"; with a stored player count above 0 for this game, "game_id"
    // becomes the member name followed by the count and "P", and "num_of_players" is added.
    AnalyticsValue analyticsProperties() const override;
};
