/*
 * Checks the remote-log decision on explicit inputs, then where lines go once the switch is set
 * directly or by a configuration update. LogCapture observes the console side and
 * RecordingRemoteLog the remote side. The switch, the sources and the current remote service are
 * static state shared by the whole process, so tests that change them put them back at the end.
 * Expectations that differ between editor and device builds follow PlatformUtils::isEditor.
 */
#include "foundation/logging/Logger.h"

#include "engine/testing/LogCapture.h"
#include "foundation/config/PlatformUtils.h"
#include "platform/remotelog/RecordingRemoteLog.h"

#include <gtest/gtest.h>

namespace {

// Fixed answers for the three sources. The lambdas hold copies, so the result may outlive the
// arguments; nullopt means there is no current user.
Logger::Sources SourcesFor(std::optional<std::string> userId, std::string model, float seed) {
    return Logger::Sources{[userId] { return userId; }, [model] { return model; }, [seed] { return seed; }};
}

TEST(LoggerTest, RemoteDecisionFollowsWhitelistsThenTheSampleRate) {
    RemoteConfig users;
    users.remoteLogWhitelistUserIds = {"abc123"};
    RemoteConfig models;
    models.remoteLogWhitelistDeviceModels = {"Pixel 6 Pro"};
    // The reverse of the case above: the entry is now the shorter string, and "Pixel 6" does not
    // contain "Pixel 6 Pro".
    RemoteConfig reversedModels;
    reversedModels.remoteLogWhitelistDeviceModels = {"Pixel 6"};
    RemoteConfig defaults = RemoteConfig::DefaultValues();
    struct Case {
        const char* name;
        bool initialized;
        bool editor;
        RemoteConfig config;
        Logger::Sources sources;
        bool expected;
    };
    // The first two rows use a whitelisted user, so only the service or editor gate can make them
    // false. The whitelist rows use seed 0.9 to keep the sample rate from deciding, and the last
    // two sit on either side of the default rate.
    const Case cases[] = {
        {"service not initialised", false, false, users, SourcesFor("abc123", "x", 0.0f), false},
        {"editor never logs remotely", true, true, users, SourcesFor("abc123", "x", 0.0f), false},
        {"whitelisted user", true, false, users, SourcesFor("abc123", "x", 0.9f), true},
        {"user id match is case-sensitive", true, false, users, SourcesFor("ABC123", "x", 0.9f), false},
        {"model is a substring of an entry", true, false, models, SourcesFor(std::nullopt, "Pixel 6", 0.9f), true},
        {"entry shorter than the model", true, false, reversedModels, SourcesFor(std::nullopt, "Pixel 6 Pro", 0.9f), false},
        {"seed equal to the rate", true, false, defaults, SourcesFor(std::nullopt, "x", 0.1f), true},
        {"seed above the rate", true, false, defaults, SourcesFor(std::nullopt, "x", 0.1001f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Logger::DetermineShouldLogToRemoteLog(c.initialized, c.editor, c.config, c.sources), c.expected) << c.name;
    }
}

TEST(LoggerTest, UserSeedIsNotReadWhenAWhitelistDecides) {
    RemoteConfig config;
    config.remoteLogWhitelistUserIds = {"u1"};
    bool seedRead = false;
    // The user id matches the whitelist, so the decision returns before it gets to the seed. The
    // seed callback leaves a mark to prove it was not called.
    Logger::Sources sources{[] { return std::optional<std::string>("u1"); }, [] { return std::string("m"); },
                            [&] {
                                seedRead = true;
                                return 0.0f;
                            }};
    EXPECT_TRUE(Logger::DetermineShouldLogToRemoteLog(true, false, config, sources));
    EXPECT_FALSE(seedRead);
}

TEST(LoggerTest, LinesGoWhereTheSwitchAndTheBuildSay) {
    // Off: only the editor writes, to the console. On: the console and the remote log, tagged, at
    // the line's level.
    engine::testing::LogCapture capture;
    auto remote = std::make_shared<platform::RecordingRemoteLog>(true);
    platform::IRemoteLogService::SetCurrent(remote);

    // The switch is set directly, past the configuration, so the routing can be checked in an
    // editor build too.
    Logger::shouldLogToRemoteLog = false;
    Logger::Log("switch off");
    EXPECT_EQ(capture.Count(engine::LogLevel::Info, "switch off"), PlatformUtils::isEditor ? 1 : 0);
    EXPECT_TRUE(remote->lines().empty());

    Logger::shouldLogToRemoteLog = true;
    Logger::Log("plain line");
    Logger::LogError("error line");
    // Switched off before the checks, so an assertion that ends the test early cannot leave remote
    // logging on for later tests.
    Logger::shouldLogToRemoteLog = false;
    EXPECT_EQ(capture.Count(engine::LogLevel::Info, "plain line"), 1);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "error line"), 1);
    const auto lines = remote->lines();
    // Asserted, since the two lines are read by index below. They come in call order.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, platform::RemoteLogLevel::Debug);
    EXPECT_EQ(lines[0].tag, "BounceBazaar");
    EXPECT_EQ(lines[0].message, "plain line");
    EXPECT_EQ(lines[1].level, platform::RemoteLogLevel::Error);
    EXPECT_EQ(lines[1].tag, "BounceBazaar");
    EXPECT_EQ(lines[1].message, "error line");
    platform::IRemoteLogService::SetCurrent(nullptr);
}

TEST(LoggerTest, SwitchOnSendsOneRemoteLineTaggedAndTheEnabledLineReachesIt) {
    engine::testing::LogCapture capture;
    auto remote = std::make_shared<platform::RecordingRemoteLog>(true);
    platform::IRemoteLogService::SetCurrent(remote);
    RemoteConfig config;
    // Rate 1.0 is above the seed of 0.5 set below, so a device build turns the switch on; an
    // editor build keeps it off whatever the rate.
    config.remoteLogSampleRate = 1.0f;
    Logger::SetSources(SourcesFor(std::nullopt, "TV box", 0.5f));
    Logger::HandleRemoteConfigUpdate(config);
    bool expectOn = !PlatformUtils::isEditor;
    EXPECT_EQ(Logger::shouldLogToRemoteLog.load(), expectOn);
    Logger::Log("hello");
    auto lines = remote->lines();
    if (expectOn) {
        // Two lines: the Enabled message, sent because the switch is set before it is logged, and
        // then "hello".
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].message.rfind("Enabled", 0), 0u);
        EXPECT_EQ(lines[1].tag, "BounceBazaar");
        EXPECT_EQ(lines[1].message, "hello");
        EXPECT_EQ(capture.Count("hello"), 1);
    } else {
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(capture.Count("hello"), 1) << "the editor writes one console line";
    }
    // Rate 0.0 is below the seed of 0.5, so the same sources now turn the switch off.
    config.remoteLogSampleRate = 0.0f;
    Logger::HandleRemoteConfigUpdate(config);
    EXPECT_FALSE(Logger::shouldLogToRemoteLog.load());
    EXPECT_EQ(remote->lines().size(), lines.size()) << "the Disabled line is written after the switch is off";
    // Empties the callbacks again; otherwise the fixed seed would feed decisions in tests that run
    // later in this process.
    Logger::SetSources({});
    platform::IRemoteLogService::SetCurrent(nullptr);
}

}  // namespace
