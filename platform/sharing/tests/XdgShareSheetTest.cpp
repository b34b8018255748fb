/*
 * Drives the share sheet through its injected parts: a real folder gallery or a refusing one, a
 * launcher that records its arguments instead of starting a program, and a fixed answer for the
 * desktop session. Each case checks the single completion, its outcome and whether the folder was
 * opened. A second test checks which services are installed by default and that replacing one can
 * be undone.
 */
#include "engine/testing/LogCapture.h"
#include "platform/sharing/FolderGallery.h"
#include "platform/sharing/XdgShareSheet.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A gallery that refuses the write permission and saves nothing.
class RefusingGallery final : public IGalleryService {
public:
    // Drops the completion uncalled, as the interface demands without a grant, so the one answer
    // the test counts must come from the sheet itself.
    Permission SaveVideoToGallery(const std::string&, const std::string&, const std::string&, SaveCompletion) override {
        return Permission::Denied;
    }
    std::optional<int64_t> AvailableBytes() override { return 0; }
};

TEST(XdgShareSheetTest, SavesIntoTheAlbumThenOpensItsFolder) {
    const fs::path root = fs::temp_directory_path() / ("jh-share-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "session");
    std::ofstream(root / "session" / "hl_720p.mp4") << "highlight";
    const fs::path album = root / "Videos" / XdgShareSheet::kAlbum;

    struct Case {
        const char* name;
        bool refusingGallery;
        const char* source;
        bool desktop;
        bool launches;
        ShareOutcome outcome;
        bool opened;
    };
    // The last column says whether a launch was attempted, not whether it worked: when xdg-open
    // does not start it is true although the outcome is NotShared.
    const Case cases[] = {
        {"opened", false, "hl_720p.mp4", true, true, ShareOutcome::Shared, true},
        {"xdg-open does not start", false, "hl_720p.mp4", true, false, ShareOutcome::NotShared, true},
        {"no desktop session", false, "hl_720p.mp4", false, true, ShareOutcome::NotShared, false},
        {"file gone", false, "gone_720p.mp4", true, true, ShareOutcome::NotShared, false},
        {"gallery refuses", true, "hl_720p.mp4", true, true, ShareOutcome::NotShared, false},
    };
    // The cases share one videos folder, so later saves get names such as "hl_720p (1).mp4". That
    // does no harm, as only the album folder is compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::LogCapture log;
        FolderGallery folder(root / "Videos");
        RefusingGallery refusing;
        std::vector<std::vector<std::string>> launched;
        XdgShareSheet sheet(
            [&]() -> IGalleryService& { return c.refusingGallery ? static_cast<IGalleryService&>(refusing) : folder; },
            [&](const std::vector<std::string>& argv) {
                launched.push_back(argv);
                return c.launches;
            },
            [&] { return c.desktop; });
        int calls = 0;
        std::optional<ShareOutcome> outcome;
        // Starts with a value, so finding none afterwards proves that the completion wrote it.
        std::optional<std::string> target = "untouched";
        ShareRequest request;
        request.filePath = (root / "session" / c.source).string();
        request.title = "Our match";
        sheet.Share(request, [&](ShareOutcome o, std::optional<std::string> t) {
            ++calls;
            outcome = o;
            target = t;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(target, std::nullopt) << "the desktop names no target";
        if (c.opened) {
            EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", album.string()}}));
        } else {
            EXPECT_TRUE(launched.empty());
        }
        if (c.outcome == ShareOutcome::NotShared) {
            EXPECT_GE(log.Lines().size(), 1u) << "the reason is logged";
        }
    }
    fs::remove_all(root);
}

// The app's services are the desktop's unless a test installs others.
TEST(SharingServicesTest, TheAppUsesTheDesktopsGalleryAndShareSheet) {
    // Clears whatever was installed before, so the calls to Current below must build the defaults.
    IGalleryService::Use(nullptr);
    IShareSheet::Use(nullptr);
    // A pointer cast gives null for another type, so the check fails cleanly instead of throwing.
    EXPECT_NE(dynamic_cast<FolderGallery*>(&IGalleryService::Current()), nullptr);
    EXPECT_NE(dynamic_cast<XdgShareSheet*>(&IShareSheet::Current()), nullptr);
    auto refusing = std::make_shared<RefusingGallery>();
    IGalleryService::Use(refusing);
    EXPECT_EQ(&IGalleryService::Current(), refusing.get());
    // The slot is shared by the whole process, so the refusing gallery must not stay installed for
    // later tests.
    IGalleryService::Use(nullptr);
    EXPECT_NE(dynamic_cast<FolderGallery*>(&IGalleryService::Current()), nullptr);
}

}  // namespace
}  // namespace platform
