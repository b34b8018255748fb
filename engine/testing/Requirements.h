#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace engine::testing {

// True when the run requires what the named variable stands for: scripts/test sets
// JH_REQUIRE_MODELS=1 after fetching the model files and JH_REQUIRE_BACKEND=1 after starting
// the test backend.
inline bool IsRequired(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace engine::testing

// For a test that needs something a developer's machine may lack (a model file, the test
// backend): fails with the message when the run requires it (variable set to 1), else skips with
// it. The message may be a chain of << operands. Returns from the calling function either way.
#define JH_SKIP_UNLESS_REQUIRED(variable, message)                                  \
    do {                                                                            \
        if (::engine::testing::IsRequired(variable)) {                              \
            GTEST_FAIL() << message << " (this run requires it: " variable "=1)";   \
        }                                                                           \
        GTEST_SKIP() << message;                                                    \
    } while (false)
