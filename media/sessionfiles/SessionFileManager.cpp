#include "media/sessionfiles/SessionFileManager.h"

#include "engine/storage/AppPaths.h"
#include "media/recording/SceneRecorderQualityExtensions.h"

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

std::optional<std::filesystem::path>& Root() {
    static std::optional<std::filesystem::path> root;
    return root;
}

const char* FolderName(SessionFileManager::Location location) {
    switch (location) {
        case SessionFileManager::Location::Upload: return "Upload";
        case SessionFileManager::Location::Cache: return "Cache";
        case SessionFileManager::Location::Temp: return "Temp";
    }
    throw std::invalid_argument("location: unknown value " + std::to_string(static_cast<int32_t>(location)));
}

std::string SessionFilePath(const std::string& localId, SceneRecorder::Quality quality,
                            SessionFileManager::Location location, const char* extension) {
    std::filesystem::path file = localId + "_" + SceneRecorderQualityExtensions::Description(quality) + extension;
    // A local id is a file name, never a path of its own.
    if (localId.empty() || file.has_parent_path() || localId == "." || localId == "..") {
        throw std::invalid_argument("localId: not a file name: \"" + localId + "\"");
    }
    return (SessionFileManager::LocationFolder(location) / file).string();
}

}  // namespace

std::filesystem::path SessionFileManager::LocationFolder(Location location) {
    const char* name = FolderName(location);
    std::filesystem::path root = Root() ? *Root() : engine::AppPaths::PersistentDataPath() / "sessions";
    return root / name;
}

std::string SessionFileManager::GetLocalSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality,
                                                         Location location) {
    return SessionFilePath(localId, quality, location, ".mp4");
}

std::string SessionFileManager::GetLocalSessionVideoThumbnailPath(const std::string& localId,
                                                                  SceneRecorder::Quality quality, Location location) {
    return SessionFilePath(localId, quality, location, ".jpg");
}

void SessionFileManager::SetRootFolder(std::optional<std::filesystem::path> root) { Root() = std::move(root); }

}  // namespace Fizzmoor::Common
