#pragma once

#include "engine/async/Task.h"
#include "foundation/analytics/ActivityBase.h"
#include "platform/sharing/IGalleryService.h"
#include "platform/sharing/ShareOutcome.h"

#include <optional>
#include <string>

namespace Fizzmoor::Common {

// Takes the 720p video of one play session out of the app: to the system share sheet, or into
// the gallery album "Jolly Hop" under the session file's own name. Stateless; the tasks complete
// on the main thread. The platform's services are platform::IShareSheet and
// platform::IGalleryService.
class VideoShareUtils {
public:
    using GalleryPermission = platform::IGalleryService::Permission;

    static constexpr const char* kGalleryAlbum = "Jolly Hop";

    // success: the sheet opened and reported back; outcome and target are what it reported.
    struct ShareResult {
        bool success = false;
        std::optional<ShareOutcome> outcome;
        std::optional<std::string> target;
    };
    // success and path: what the gallery reported; a video not found gives (false, none, Granted).
    struct SaveResult {
        bool success = false;
        std::optional<std::string> path;
        GalleryPermission permission = GalleryPermission::Granted;
    };
    // The build flags the share buttons depend on.
    struct BuildFlags {
        bool isEditor = false;
        bool isIos = false;
        bool isAndroid = false;
        bool isAdminTool = false;
    };

    // Editor, iOS or Android builds; otherwise the admin tool's flag.
    static bool IsShareVideoAllowed();
    static bool IsShareVideoAllowed(const BuildFlags& flags);

    static engine::Task<ShareResult> ShareSessionVideo(std::string sessionId);
    // With a game: the start event before the lookup, the completion event after a share that
    // reported back.
    static engine::Task<ShareResult> ShareSessionVideoWithAnalytics(std::string sessionId, std::optional<ActivityBase> game,
                                                                    bool isPersonalBest);
    static engine::Task<SaveResult> SaveSessionVideo(std::string sessionId);
    // With a game: the saving event, whatever the success.
    static engine::Task<SaveResult> SaveSessionVideoWithAnalytics(std::string sessionId, std::optional<ActivityBase> game,
                                                                  bool isPersonalBest);

    // The session's 720p video on this device (Temp, Cache, or Upload through a Cache copy), else
    // downloaded from the backend into the Cache folder, or none; the lookup runs on the worker
    // pool. The error line is logged for none.
    static engine::Task<std::optional<std::string>> FindSessionVideo(std::string sessionId);
};

}  // namespace Fizzmoor::Common
