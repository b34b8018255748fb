#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A string table or localisation setting that cannot be read.
class LocalizationException : public std::runtime_error {
public:
    explicit LocalizationException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
