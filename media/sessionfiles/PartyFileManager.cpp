#include "media/sessionfiles/PartyFileManager.h"

namespace Fizzmoor::Common {

PartyFileManager& PartyFileManager::instance() {
    static PartyFileManager manager;
    return manager;
}

std::string PartyFileManager::GetLocalSessionVideoThumbnailPath(const std::string& localId,
                                                                SceneRecorder::Quality quality,
                                                                SessionFileManager::Location location) const {
    return SessionFileManager::GetLocalSessionVideoThumbnailPath(localId, quality, location);
}

}  // namespace Fizzmoor::Common
