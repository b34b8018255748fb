#pragma once

#include <stdexcept>
#include <string>

// A template or reference that a scene should have set is missing.
class MissingReferenceException : public std::runtime_error {
public:
    explicit MissingReferenceException(const std::string& message) : std::runtime_error(message) {}
};
