#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// A store or file that cannot be read or written. The message names the file and the cause;
// it never carries a stored secret.
class StorageException : public std::runtime_error {
public:
    explicit StorageException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
