#pragma once

#include <string>

namespace Fizzmoor::Common {

// Settings of the anonymous game-backend login.
struct GameServiceConfig {
    bool overrideCustomUserId = false;
    // A fixed id of three capitalised words.
    std::string customUserId = "MarbledThistleCrown";
};

}  // namespace Fizzmoor::Common
