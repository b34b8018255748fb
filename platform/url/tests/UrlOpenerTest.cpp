/*
 * Tests the address check, the desktop opener and the switching of the installed opener. Most of
 * the desktop cases build an XdgUrlOpener whose launcher writes into a Launches record, so they
 * start no program and need no graphical session. The spawn test is the exception: it runs a real
 * program from PATH.
 */
#include "platform/url/RecordingUrlOpener.h"
#include "platform/url/UrlOpener.h"
#include "platform/url/XdgUrlOpener.h"
#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Records each argument list the fake launcher gets. Setting succeed to false makes later launches
// report failure, though they are still recorded.
struct Launches {
    std::vector<std::vector<std::string>> calls;
    bool succeed = true;
};

// The launcher keeps a reference to launches, so the record must outlive the returned opener. The
// two flags are copied and stay fixed.
XdgUrlOpener Opener(Launches& launches, bool session, bool hasSettingsApp) {
    return XdgUrlOpener(
        [&launches](const std::vector<std::string>& argv) {
            launches.calls.push_back(argv);
            return launches.succeed;
        },
        [session] { return session; }, [hasSettingsApp](const std::string&) { return hasSettingsApp; });
}

TEST(UrlOpenerTest, OnlyWebAndMailAddressesWithoutSpacesAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The cases cover both halves of the check: the scheme with something after it, and then the
    // characters of the whole address.
    const Case cases[] = {
        {"https://example.org/help", true},
        {"http://example.org", true},
        {"mailto:support@example.org?body=a%20b", true},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nx", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlOpener::IsOpenable(c.url), c.openable) << c.url;
}

TEST(UrlOpenerTest, XdgOpenGetsTheAddressAsOneArgumentInADesktopSession) {
    engine::testing::LogCapture log;
    Launches launches;
    XdgUrlOpener opener = Opener(launches, true, false);
    EXPECT_TRUE(opener.OpenUrl("mailto:a@b.c?body=x%3By"));
    ASSERT_EQ(launches.calls.size(), 1u);
    EXPECT_EQ(launches.calls[0], (std::vector<std::string>{"xdg-open", "mailto:a@b.c?body=x%3By"}));

    // The second address must be refused before the launcher is called, so the count stays at the
    // one call from above.
    EXPECT_FALSE(opener.OpenUrl("file:///tmp/x; rm -rf ~"));
    EXPECT_EQ(launches.calls.size(), 1u) << "refused addresses reach no program";
    EXPECT_TRUE(log.Contains("UrlOpener: refused to open"));

    // The record is shared by reference, so this changes the opener that already exists.
    launches.succeed = false;
    EXPECT_FALSE(opener.OpenUrl("https://example.org"));
    EXPECT_TRUE(log.Contains("could not start xdg-open"));
}

TEST(UrlOpenerTest, WithoutADesktopNothingStartsAndTheReasonIsLogged) {
    engine::testing::LogCapture log;
    Launches launches;
    // The settings program is reported as present, which leaves the missing session as the only
    // reason for the refusal.
    XdgUrlOpener opener = Opener(launches, false, true);
    EXPECT_FALSE(opener.OpenUrl("https://example.org"));
    EXPECT_FALSE(opener.OpenAppSettings());
    EXPECT_TRUE(launches.calls.empty());
    EXPECT_TRUE(log.Contains("no desktop session"));
    EXPECT_TRUE(log.Contains("no settings page"));
}

TEST(UrlOpenerTest, AppSettingsOpenTheDesktopsSettingsApplicationWhenInstalled) {
    engine::testing::LogCapture log;
    Launches launches;
    // The session exists in both calls; only the presence of the settings program differs.
    EXPECT_FALSE(Opener(launches, true, false).OpenAppSettings());
    EXPECT_TRUE(launches.calls.empty());
    EXPECT_TRUE(Opener(launches, true, true).OpenAppSettings());
    ASSERT_EQ(launches.calls.size(), 1u);
    EXPECT_EQ(launches.calls[0], (std::vector<std::string>{"gnome-control-center", "applications"}));
}

TEST(UrlOpenerTest, AnInstalledOpenerReplacesTheDesktopsUntilReset) {
    auto recording = std::make_shared<RecordingUrlOpener>();
    UrlOpener::Use(recording);
    EXPECT_TRUE(UrlOpener::OpenUrl("https://example.org/faq"));
    EXPECT_TRUE(UrlOpener::OpenAppSettings());
    // The installed opener is global state, so it is reset before the checks and does not leak
    // into other tests.
    UrlOpener::Use(nullptr);
    EXPECT_EQ(recording->urls, (std::vector<std::string>{"https://example.org/faq"}));
    EXPECT_EQ(recording->settingsOpened, 1);
    // The test still holds its own recorder, so the address compared here is that of a live
    // object.
    EXPECT_NE(&UrlOpener::Current(), recording.get());
}

TEST(UrlOpenerTest, SpawnStartsARealProgramAndReportsAMissingOne) {
    engine::testing::LogCapture log;
    // Relies on `true` and `sh` being found through PATH.
    EXPECT_TRUE(XdgUrlOpener::Spawn({"true"}));
    EXPECT_FALSE(XdgUrlOpener::Spawn({"jh-no-such-program-for-tests"}));
    EXPECT_TRUE(XdgUrlOpener::IsOnPath("sh"));
    EXPECT_FALSE(XdgUrlOpener::IsOnPath("jh-no-such-program-for-tests"));
}

}  // namespace
}  // namespace platform
