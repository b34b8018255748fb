#pragma once

#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// The kinds of meta game. Values are stable.
enum class MetagameType : int32_t { QuickMatch = 0, Demo = 1, MiniGameCollection = 2, GameOfTheDay = 3, Unknown = 4 };

// Member name; "Unknown" for any value outside the enumeration.
std::string EnumName(MetagameType type);

}  // namespace Fizzmoor::Common
