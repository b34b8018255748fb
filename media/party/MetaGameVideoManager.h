#pragma once

#include <memory>
#include <string>

namespace Fizzmoor::Common {

// The party match's lists of session videos: one per mini-game and the match highlights.
// Main thread.
class MetaGameVideoManager {
public:
    virtual ~MetaGameVideoManager() = default;

    virtual void AddMiniGameVideo(const std::string& id) = 0;
    virtual void AddMetaGameVideo(const std::string& id) = 0;

    // The match's manager, or nullptr when none is set (ids are then dropped).
    static MetaGameVideoManager* Current();
    static void SetCurrent(std::shared_ptr<MetaGameVideoManager> manager);
};

}  // namespace Fizzmoor::Common
