#pragma once

#include <string>

// One entry of a plain reply's "errors".
struct GraphQLError {
    std::string Message;
};
