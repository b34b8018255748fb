#pragma once

#include "media/fakes/SceneRecorder.h"
#include "media/fakes/SessionFileManager.h"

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
