/*
 * Finds a game definition by scanning the list in order and comparing id names.
 */
#include "gameruntime/definitions/GameIdMapper.h"

#include <stdexcept>

namespace Fizzmoor::Common {

std::shared_ptr<ActivityBase> GameIdMapper::GetActivityBaseByGameId(std::string_view gameId) const {
    if (!activities) return nullptr;
    for (const auto& activity : *activities) {
        // Null entries and undefined ids are skipped; a set but empty list ends in the throw.
        if (activity && GameIdMethods::IsDefined(activity->id) && GameIdMethods::Name(activity->id) == gameId) {
            return activity;
        }
    }
    throw std::out_of_range("Sequence contains no matching element");
}

}  // namespace Fizzmoor::Common
