#pragma once

#include <string>

namespace engine {

// A new random (version 4) GUID in the lower-case 36-character hyphenated form. Thread-safe.
std::string NewGuid();

}  // namespace engine
