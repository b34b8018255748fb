/*
 * Tests which links a local source accepts, both through Activate and as the launch link. Each
 * table entry is activated on a new source, and the return value, the raised event and the warning
 * must all agree.
 */
#include "platform/deeplink/LocalDeepLinkSource.h"

#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LocalDeepLinkSource, WellFormedLinksAreRaisedAndMalformedOnesDroppedWithAWarning) {
    struct Case {
        std::string url;
        bool wellFormed;
    } cases[] = {
        {"jollyhop://open?game=EggDrop", true},
        {"https://example.test/x?token=abc", true},
        {"mailto:someone@example.test", true},
        {"", false},
        {"no-scheme-here", false},
        {"://missing", false},
        {"1http://digit-first", false},
        {"jollyhop:", false},
        {"jolly hop://space", false},
        {"jollyhop://a b", false},
        {std::string("jollyhop://\x01", 12), false},
        {"jollyhop://" + std::string(2100, 'a'), false},
    };
    for (const Case& c : cases) {
        // A new capture per case, so an earlier warning cannot count for a later link.
        engine::testing::LogCapture log;
        platform::LocalDeepLinkSource source;
        std::vector<std::string> raised;
        source.deepLinkActivated.Add([&](const std::string& url) { raised.push_back(url); });
        EXPECT_EQ(source.Activate(c.url), c.wellFormed) << c.url;
        EXPECT_EQ(raised.size(), c.wellFormed ? 1u : 0u) << c.url;
        EXPECT_EQ(log.Contains("[DeepLink] Ignored a malformed deep link."), !c.wellFormed) << c.url;
        // The empty link is left out because any text contains the empty string.
        if (!c.wellFormed && !c.url.empty()) {
            EXPECT_FALSE(log.Contains(c.url)) << "the link itself is never logged";
        }
    }
}

TEST(LocalDeepLinkSource, AMalformedLaunchLinkCountsAsNoLaunchLink) {
    engine::testing::LogCapture log;
    EXPECT_EQ(platform::LocalDeepLinkSource("not a link").absoluteURL(), "");
    EXPECT_EQ(platform::LocalDeepLinkSource("jollyhop://start").absoluteURL(), "jollyhop://start");
    EXPECT_EQ(platform::LocalDeepLinkSource().absoluteURL(), "");
}

}  // namespace
