#pragma once

#include "media/party/MetaGameVideoManager.h"

#include <string>
#include <vector>

namespace Fizzmoor::Common {

// A match video list for tests: keeps every added id.
class RecordingMetaGameVideoManager : public MetaGameVideoManager {
public:
    std::vector<std::string> miniGameVideos;
    std::vector<std::string> metaGameVideos;

    void AddMiniGameVideo(const std::string& id) override { miniGameVideos.push_back(id); }
    void AddMetaGameVideo(const std::string& id) override { metaGameVideos.push_back(id); }
};

}  // namespace Fizzmoor::Common
