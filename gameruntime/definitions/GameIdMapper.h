#pragma once

#include "engine/core/Component.h"
#include "foundation/analytics/ActivityBase.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Fizzmoor::Common {

// Finds a game definition by identifier name among the scene's list.
class GameIdMapper : public engine::Component {
public:
    // Unset: no list at all.
    std::optional<std::vector<std::shared_ptr<ActivityBase>>> activities;

    // nullptr when the list is unset; else the first definition whose id's member name equals
    // `gameId` exactly. Throws std::out_of_range ("Sequence contains no matching element") when none does.
    std::shared_ptr<ActivityBase> GetActivityBaseByGameId(std::string_view gameId) const;
};

}  // namespace Fizzmoor::Common
