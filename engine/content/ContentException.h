#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace engine {

// A content operation that failed: an unknown key, a refused catalogue entry, a fetch that failed.
// Download failures are nested (std::throw_with_nested): the outer error names the key, the next
// the location, the innermost the cause (an HTTP status, a transfer or file error).
class ContentException : public std::runtime_error {
public:
    explicit ContentException(const std::string& message) : std::runtime_error(message) {}

    // The innermost nested error of `error` (itself when it nests nothing).
    static std::exception_ptr Innermost(std::exception_ptr error);
    // The message of `error` and of each error nested in it, outermost first, joined by " <- ".
    static std::string FullText(std::exception_ptr error);
    // The message of one error; "unknown error" for a non-standard one.
    static std::string Message(std::exception_ptr error);
};

}  // namespace engine
