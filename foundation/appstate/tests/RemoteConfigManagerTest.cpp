/*
 * Runs RemoteConfigManager against a fake service installed as the process-wide current one, and
 * checks what reaches the published value, the assignment id, the log and the analytics records.
 * Fetches stay open until a test calls CompleteFetch with a chosen origin, so remote values have
 * to be set on the fake before that call. Initialize makes the first fetch and also starts a
 * refetch loop, which most tests stop straight away; the last one lets it run on long simulated
 * frames to count fetches.
 */
#include "AppStateFixture.h"

#include "foundation/appstate/RemoteConfigManager.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "platform/remoteconfig/FakeRemoteConfigService.h"

namespace {

using Json = nlohmann::ordered_json;
using platform::ConfigOrigin;

class RemoteConfigManagerTest : public AppStateFixture {
protected:
    void SetUp() override {
        AppStateFixture::SetUp();
        service = std::make_shared<platform::FakeRemoteConfigService>();
        platform::IRemoteConfigService::SetCurrent(service);
        // 0.25 is exact in binary, so the seed compares equal as a float, as a JSON number and as
        // the text "0.25" in the tests below.
        PlayerPrefsStore::SetUserSeed(0.25f);
    }
    void TearDown() override {
        // The base tears down first, while the fake service is still installed.
        AppStateFixture::TearDown();
        platform::IRemoteConfigService::SetCurrent(nullptr);
        // The source is static and would otherwise carry one test's user id into the next.
        RemoteConfigManager::SetCurrentUserIdSource({});
    }
    std::shared_ptr<platform::FakeRemoteConfigService> service;
};

TEST_F(RemoteConfigManagerTest, TheDefaultsHoldBeforeAnyAnswer) {
    RemoteConfigManager manager;
    const RemoteConfig& config = manager.remoteConfig.Value();
    EXPECT_TRUE(config.remoteLogWhitelistUserIds.empty());
    EXPECT_TRUE(config.remoteLogWhitelistDeviceModels.empty());
    EXPECT_FLOAT_EQ(config.remoteLogSampleRate, 0.1f);
    EXPECT_FALSE(config.enableSetupRecording);
    EXPECT_FALSE(config.canAccessBazaarParty);
    EXPECT_EQ(manager.assignmentId, "");
    EXPECT_TRUE(manager.shouldFetchRemoteConfig);
    // The comparison is on text, so it also fixes the key order and the short form of the rate:
    // 0.1, not the longer digits that a float widened to double would print.
    EXPECT_EQ(manager.ToJson(),
              R"({"RemoteConfig":{"remoteLogWhitelistUserIds":[],"remoteLogWhitelistDeviceModels":[],)"
              R"("remoteLogSampleRate":0.1,"enableSetupRecording":false,"canAccessBazaarParty":false},)"
              R"("UserAttributes":{"userSeed":0.25},"AppAttributes":{}})");
}

TEST_F(RemoteConfigManagerTest, InitializeSetsTheEnvironmentAndUserAndFetchesWithTheSeed) {
    // Set before Initialize, which hands this id to the service as its custom user id.
    RemoteConfigManager::SetCurrentUserIdSource([] { return std::optional<std::string>("backend-user"); });
    RemoteConfigManager manager;
    manager.Initialize();
    EXPECT_EQ(service->environmentId(), RemoteConfigManager::EnvironmentId());
    EXPECT_EQ(service->customUserId(), "backend-user");
    ASSERT_EQ(service->fetches().size(), 1u);
    EXPECT_EQ(service->fetches()[0].userAttributes, nlohmann::json({{"userSeed", 0.25}}));
    EXPECT_EQ(service->fetches()[0].appAttributes, nlohmann::json::object());
    EXPECT_TRUE(test().log().Contains(
        "[RemoteConfigManager] Fetching remote config. environment = production. userAttributes = "
        "{\"userSeed\":0.25}. appAttributes = {}."));
    manager.StopFetchingRemoteConfigPeriodically();
}

TEST_F(RemoteConfigManagerTest, EachFetchOriginIsAppliedAsDocumented) {
    // Only an answer of origin Remote changes the config; the other two leave just a log line.
    struct Case {
        ConfigOrigin origin;
        const char* line;
        bool applied;
    } cases[] = {
        {ConfigOrigin::Default, "[RemoteConfigManager] No remote config available. Using default values.", false},
        {ConfigOrigin::Cached, "[RemoteConfigManager] No remote config available. Using cached values.", false},
        {ConfigOrigin::Remote, "[RemoteConfigManager] Successfully loaded remote configs.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new manager for each case starts again from the defaults, so an applied answer cannot
        // leak into another case, while the fake service is shared by all of them.
        RemoteConfigManager manager;
        std::vector<RemoteConfig> seen;
        auto subscription = manager.remoteConfig.Subscribe([&](const RemoteConfig& config) { seen.push_back(config); });
        manager.Initialize();
        // Stopping the loop does not cancel the fetch already under way: the Remote case below is
        // still applied.
        manager.StopFetchingRemoteConfigPeriodically();
        // The lists travel as JSON inside strings, the rate and switches as plain values. Each
        // case gets the same full set, so an origin that is not applied is seen to ignore values
        // that were there to take.
        service->SetRemoteValues({{"remoteLogWhitelistUserIds", R"(["u1","u2"])"},
                                  {"remoteLogWhitelistDeviceModels", R"(["Box"])"},
                                  {"remoteLogSampleRate", 0.5},
                                  {"enableSetupRecording", true},
                                  {"canAccessBazaarParty", true}},
                                 "assign-9");
        // Cleared after Initialize, so the checks below see only what completing the fetch
        // produced.
        product->ClearRecords();
        test().log().Clear();
        service->CompleteFetch(c.origin);
        EXPECT_TRUE(test().log().Contains(c.line));
        const RemoteConfig& config = manager.remoteConfig.Value();
        if (!c.applied) {
            EXPECT_EQ(config, RemoteConfig::DefaultValues());
            // Subscribing delivers the current value at once, so one entry means nothing was
            // published since; an applied answer makes it two.
            EXPECT_EQ(seen.size(), 1u) << "only the current value at subscription";
            EXPECT_EQ(manager.assignmentId, "");
            EXPECT_TRUE(product->records().empty());
            // The `continue` skips the Dispose at the end of the loop body, so this path needs its
            // own.
            subscription.Dispose();
            continue;
        }
        EXPECT_EQ(config.remoteLogWhitelistUserIds, (std::vector<std::string>{"u1", "u2"}));
        EXPECT_EQ(config.remoteLogWhitelistDeviceModels, std::vector<std::string>{"Box"});
        EXPECT_FLOAT_EQ(config.remoteLogSampleRate, 0.5f);
        EXPECT_TRUE(config.enableSetupRecording);
        EXPECT_TRUE(config.canAccessBazaarParty);
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_EQ(manager.assignmentId, "assign-9");
        auto records = product->records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back()["type"], "people_set");
        // The product record keeps the seed as a number, while the engagement attribute holds it
        // as text.
        EXPECT_EQ(records.back()["properties"]["user_seed"], 0.25);
        EXPECT_EQ(engagement->attributes()["user_seed"], "0.25");
        EXPECT_TRUE(test().log().Contains(
            R"([RemoteConfigManager] New remote config: {"Value":{"remoteLogWhitelistUserIds":["u1","u2"],)"
            R"("remoteLogWhitelistDeviceModels":["Box"],"remoteLogSampleRate":0.5,"enableSetupRecording":true,)"
            R"("canAccessBazaarParty":true}}. Assignment Id = assign-9.)"));
        subscription.Dispose();
    }
}

TEST_F(RemoteConfigManagerTest, ValuesOfTheWrongTypeLeaveTheRecordOrFallBackToTheirDefaults) {
    RemoteConfigManager manager;
    manager.Initialize();
    manager.StopFetchingRemoteConfigPeriodically();

    // One unreadable list rejects the whole answer: the valid enableSetupRecording beside it is
    // not applied, and the assignment id "a1" is not kept.
    service->SetRemoteValues({{"remoteLogWhitelistUserIds", "not json"}, {"enableSetupRecording", true}}, "a1");
    service->CompleteFetch(ConfigOrigin::Remote);
    EXPECT_EQ(manager.remoteConfig.Value(), RemoteConfig::DefaultValues());
    EXPECT_EQ(manager.assignmentId, "");
    EXPECT_EQ(test().log().Count(engine::LogLevel::Error, "[RemoteConfigManager] Unable to read the remote config: "), 1);

    // This text does parse as JSON, so the refusal comes from the type of the elements.
    service->SetRemoteValues({{"remoteLogWhitelistDeviceModels", R"([1, 2])"}}, "a2");
    service->CompleteFetch(ConfigOrigin::Remote);
    EXPECT_EQ(manager.remoteConfig.Value(), RemoteConfig::DefaultValues()) << "a list of numbers is no list of texts";

    // Scalars fall back one by one instead: "high" leaves the rate at 0.1 and the number 1 does
    // not count as true, yet canAccessBazaarParty and the id "a3" from the same answer are
    // applied.
    service->SetRemoteValues({{"remoteLogSampleRate", "high"}, {"enableSetupRecording", 1}, {"canAccessBazaarParty", true}},
                             "a3");
    service->CompleteFetch(ConfigOrigin::Remote);
    EXPECT_FLOAT_EQ(manager.remoteConfig.Value().remoteLogSampleRate, 0.1f);
    EXPECT_FALSE(manager.remoteConfig.Value().enableSetupRecording);
    EXPECT_TRUE(manager.remoteConfig.Value().canAccessBazaarParty);
    EXPECT_EQ(manager.assignmentId, "a3");
}

TEST_F(RemoteConfigManagerTest, TheRefetchLoopFetchesOncePerIntervalUntilStopped) {
    EXPECT_EQ(RemoteConfigManager::FetchIntervalInSeconds(true), 3600);
    EXPECT_EQ(RemoteConfigManager::FetchIntervalInSeconds(false), 120);
    EXPECT_EQ(RemoteConfigManager::EnvironmentId(true), RemoteConfigManager::kProductionEnvironmentId);
    EXPECT_EQ(RemoteConfigManager::EnvironmentId(false), RemoteConfigManager::kStagingEnvironmentId);
    EXPECT_EQ(std::string(RemoteConfigManager::kStagingEnvironmentId).size(), 36u);

    const double interval = RemoteConfigManager::fetchRemoteConfigIntervalInSeconds();
    // Long frames keep an hour of frame time short; the loop only counts scaled time.
    const double dt = 10.0;
    // Frame time is clamped to this maximum, so it must be raised for a 10 s frame to count in
    // full.
    test().engine().loop().state().maximumDeltaTime = static_cast<float>(dt);
    RemoteConfigManager manager;
    manager.Initialize();
    SettleWorkers();
    EXPECT_EQ(service->fetches().size(), 1u);
    // With an interval of 3600 s this stops at 3580 s, two frames short of the loop's first fetch.
    RunFor(interval - 2 * dt, dt);
    EXPECT_EQ(service->fetches().size(), 1u) << "the loop's first fetch comes one interval later";
    // Four more frames reach 3620 s, past the 3600 s mark. The margin of two frames on either side
    // keeps the check independent of the exact frame in which the loop wakes.
    RunFor(4 * dt, dt);
    EXPECT_EQ(service->fetches().size(), 2u);
    // One more interval ends at 7220 s, just past the third fetch at about 7200 s.
    RunFor(interval, dt);
    EXPECT_EQ(service->fetches().size(), 3u);

    manager.StopFetchingRemoteConfigPeriodically();
    // Two intervals would bring two more fetches if the loop were still alive.
    RunFor(interval * 2, dt);
    EXPECT_EQ(service->fetches().size(), 3u) << "the waiting loop wakes, sees the stop and ends";
}

}  // namespace
