/*
 * Turns a collection's season settings into availability and a draw weight: 3 in season, 1 when
 * non-seasonal or allowed outside its season, otherwise 0.
 */
#include "landing/costumesetup/CostumeCollection.h"

namespace Fizzmoor::Common {

float CostumeCollection::OccurrenceWeight() const {
    if (!isExpirable) return 1.0f;
    if (expirableDefinition.IsActive()) return SEASONAL_PERIOD_OCCURENCE_MULTIPLIER;
    return IsAvailable() ? 1.0f : 0.0f;
}

bool CostumeCollection::IsAvailable() const {
    if (!isExpirable || expirableDefinition.IsActive()) return true;
    return availableOutsideSeason;
}

}  // namespace Fizzmoor::Common
