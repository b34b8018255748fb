/*
 * Covers the Linux platform, which grants inside the call, and the scripted one, which follows a
 * queue of answers and can hold a request for later.
 */
#include "platform/permissions/LinuxPermissionPlatform.h"
#include "platform/permissions/ScriptedPermissionPlatform.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Logs each callback as text, so one comparison checks both which callback ran and in what order.
// The callbacks capture this, so the object must outlive them, held ones included.
struct Recorded {
    std::vector<std::string> calls;
    IPermissionPlatform::PermissionCallbacks Callbacks() {
        return {[this](const std::string& name) { calls.push_back("granted " + name); },
                [this](const std::string& name) { calls.push_back("denied " + name); },
                [this](const std::string& name) { calls.push_back("never again " + name); }};
    }
};

TEST(LinuxPermissionPlatformTest, EverythingIsAuthorisedAndGrantedAtOnce) {
    LinuxPermissionPlatform desktop;
    Recorded recorded;
    EXPECT_TRUE(desktop.HasUserAuthorizedPermission("android.permission.CAMERA"));
    desktop.RequestUserPermission("android.permission.RECORD_AUDIO", recorded.Callbacks());
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"granted android.permission.RECORD_AUDIO"}));
    EXPECT_EQ(desktop.CheckGalleryWritePermission(), IPermissionPlatform::GalleryPermission::Granted);
    // Starts empty, so the comparison below also fails if the callback has not run by the time the
    // call returns.
    std::optional<bool> gallery;
    desktop.RequestGalleryWritePermission([&](bool granted) { gallery = granted; });
    EXPECT_EQ(gallery, true);
}

TEST(ScriptedPermissionPlatformTest, AnswersComeInScriptOrderAndHeldOnesOnDemand) {
    ScriptedPermissionPlatform platform;
    platform.answers["cam"] = {ScriptedPermissionPlatform::Answer::Deny, ScriptedPermissionPlatform::Answer::Held,
                               ScriptedPermissionPlatform::Answer::NeverAnswers,
                               ScriptedPermissionPlatform::Answer::DenyAndDontAskAgain};
    Recorded recorded;
    // Five requests meet four scripted answers: the first is denied, the second held, the third
    // never answered, the fourth denied for good, and the fifth finds the queue empty and is
    // granted. Only three calls are therefore logged so far.
    for (int i = 0; i < 5; ++i) platform.RequestUserPermission("cam", recorded.Callbacks());
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"denied cam", "never again cam", "granted cam"}));
    EXPECT_EQ(platform.pendingCount(), 1u);
    EXPECT_EQ(platform.AnswerPending(ScriptedPermissionPlatform::Answer::Grant), 1);
    EXPECT_EQ(recorded.calls.back(), "granted cam");
    EXPECT_EQ(platform.requests.size(), 5u);
}

}  // namespace
}  // namespace platform
