#pragma once

#include <stdexcept>
#include <string>

namespace platform::nn {

// Raised by the interpreter for a model it cannot run (malformed or truncated file, an operator
// or tensor type it does not support, inconsistent shapes) and for calls that do not fit the
// model (wrong tensor index or data size, use before AllocateTensors). The message names what
// is wrong.
class InterpreterError : public std::runtime_error {
public:
    explicit InterpreterError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform::nn
