#pragma once

#include "media/recording/SceneRecorder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// Names the files of a session: its video and thumbnail in one of three folders. Path building
// only; nothing here touches the disk. Main thread.
class SessionFileManager {
public:
    enum class Location : int32_t { Upload = 0, Cache = 1, Temp = 2 };

    // The folder of `location`: "Upload", "Cache" or "Temp" under the root folder.
    static std::filesystem::path LocationFolder(Location location);
    // <folder>/<localId>_<quality>.mp4
    static std::string GetLocalSessionVideoPath(const std::string& localId, SceneRecorder::Quality quality,
                                                Location location);
    // <folder>/<localId>_<quality>.jpg
    static std::string GetLocalSessionVideoThumbnailPath(const std::string& localId, SceneRecorder::Quality quality,
                                                         Location location);

    // The root of the three folders: "sessions" in the app's persistent data unless set. nullopt
    // goes back to that default.
    static void SetRootFolder(std::optional<std::filesystem::path> root);
};

}  // namespace Fizzmoor::Common
