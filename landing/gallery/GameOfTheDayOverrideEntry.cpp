/*
 * Accepts an override's date text only if it parses, and discards the parsed value.
 */
#include "landing/gallery/GameOfTheDayOverrideEntry.h"

#include "foundation/appstate/JollyHopDateTime.h"

namespace Fizzmoor::Common {

bool GameOfTheDayOverrideEntry::ValidateDate(const std::string& text) { return JollyHopDateTime::ParseExact(text).has_value(); }

}  // namespace Fizzmoor::Common
