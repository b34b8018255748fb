#pragma once

#include "media/recording/SceneRecorder.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <string>

namespace Fizzmoor::Common {

// Party-flow file names; the session folders of SessionFileManager. Path building only.
class PartyFileManager {
public:
    static PartyFileManager& instance();

    std::string GetLocalSessionVideoThumbnailPath(const std::string& localId, SceneRecorder::Quality quality,
                                                  SessionFileManager::Location location) const;
};

}  // namespace Fizzmoor::Common
