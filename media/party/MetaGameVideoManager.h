#pragma once

#include "engine/async/Task.h"
#include "media/sharing/VideoShareUtils.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The running party match's videos: the local ids of the mini-game videos and of the match
// highlight videos, oldest first. The files are the ids' 720p videos in the session file store's
// Temp folder; sizes and paths are asked from the store each time. Duplicates are kept.
// Main thread only.
class MetaGameVideoManager {
public:
    static inline std::vector<std::string> metaGameVideoIds;
    static inline std::vector<std::string> miniGameVideoIds;
    // The spare fraction added to the videos' bytes when free storage is checked.
    static inline float extraStorageBuffer = 0.2f;

    static void AddMetaGameVideo(const std::string& videoId);
    static void AddMiniGameVideo(const std::string& videoId);

    // Saves every video of the list into the gallery, all at once, and logs the list's count once
    // all have ended. Unsuccessful saves (video not found, permission refused) are answered in the
    // results; a save that fails with an error fails the whole save and skips the log line.
    static engine::Task<std::vector<VideoShareUtils::SaveResult>> SaveMetaGameVideosToGallery();
    static engine::Task<std::vector<VideoShareUtils::SaveResult>> SaveMiniGameVideosToGallery();
    // Both list saves at once; the highlight results first.
    static engine::Task<std::vector<VideoShareUtils::SaveResult>> SaveAllVideos();

    // Sum of the ids' 720p video sizes in the Temp folder; a missing file counts 0.
    static int64_t GetSumOfMetaGameVideoFileSize();
    static int64_t GetSumOfMiniGameVideoFileSize();

    // Deletes the video and thumbnail of every id from all session folders, then empties both
    // lists. A file that cannot be deleted is logged; the next id is purged all the same.
    static void Clear();
    // Clear, once at app start-up.
    static void ResetState();
};

}  // namespace Fizzmoor::Common
