/*
 * Gives each test its own folder, stores, services and engine, and installs them behind the global
 * access points that the production code uses. A derived fixture calls this SetUp before its own
 * work and this TearDown after it, because test and folder exist only in between. The globals hold
 * plain pointers or callbacks into fixture members, so TearDown detaches each of those before it
 * destroys the object behind it. Tests read the results through EventNames and Events, which look
 * at the recording product analytics.
 */
#pragma once

// Test support of the landing folders: scratch stores, recording analytics services, a fake
// device, a manual-clock engine with a captured log, and the local clock driven by the frames.

#include "engine/localization/LocalizationSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/testing/TestEngine.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/appstate/AppClock.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/devicestatus/FakeDeviceStatus.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class LandingServicesFixture : public ::testing::Test {
protected:
    // Start of the local clock in seconds. After 1.5 seconds of unscaled frame time the clock
    // reads kEpoch + 1.5, so times in tests are repeatable.
    static constexpr double kEpoch = 1798335684.0;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name together keep test processes running side by side out of
        // each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("jh-landing-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // Clears what an aborted run with the same name may have left, so that the stores start
        // empty.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        prefs = std::make_unique<engine::PreferenceStore>(folder / "prefs.sqlite");
        saveFile = std::make_unique<engine::SaveFileStore>(folder / "SaveFile.json");
        // The stores are lent as raw pointers; the fixture keeps ownership.
        PlayerPrefsStore::UseStore(prefs.get());
        SaveFileUtils::UseStore(saveFile.get());
        product = std::make_shared<platform::RecordingProductAnalytics>();
        engagement = std::make_shared<platform::RecordingEngagement>();
        attribution = std::make_shared<platform::RecordingAttribution>();
        device = std::make_shared<platform::FakeDeviceStatus>();
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(engagement);
        platform::IAttributionService::SetCurrent(attribution);
        platform::IDeviceStatus::SetCurrent(device);
        // The analytics state is static and outlives a test, so it is reset at both ends, and
        // sources set by earlier tests are emptied.
        AnalyticsManager::ResetState();
        AnalyticsManager::SetAppDurationsSource({});
        AnalyticsManager::SetCurrentUserIdSource({});
        test = std::make_unique<engine::testing::TestEngine>();
        // The local clock runs with the frames' unscaled time.
        engine::testing::TestEngine* engineRef = test.get();
        AppClock::SetSource([engineRef] { return kEpoch + engineRef->engine().loop().state().unscaledTime; });
    }

    void TearDown() override {
        // Detach first, destroy second: the extensions point at the system that strings owns.
        LocalizationExtensions::UseSystem(nullptr);
        strings.reset();
        AppClock::SetSource({});
        // The engine goes while the stores are still installed, so components torn down with it
        // can still reach them.
        test.reset();
        AnalyticsManager::ResetState();
        PlayerPrefsStore::UseStore(nullptr);
        SaveFileUtils::UseStore(nullptr);
        platform::IDeviceStatus::SetCurrent(nullptr);
        prefs.reset();
        saveFile.reset();
        // Last, after both stores have been destroyed and no longer use files in the folder.
        std::filesystem::remove_all(folder);
    }

    // The app's string tables, in the language with that code.
    engine::LocalizationSystem& UseAppStrings(const std::string& code = "en") {
        // Without JH_SOURCE_DIR the tables are looked up under the current directory. The returned
        // reference is valid until TearDown or the next call, which replaces the system.
        const char* source = std::getenv("JH_SOURCE_DIR");
        strings = std::make_unique<engine::LocalizationSystem>(std::filesystem::path(source ? source : ".") / "assets" /
                                                               "localization");
        strings->Initialize();
        strings->SetSelectedLocale(engine::Locale::CreateLocale(code));
        LocalizationExtensions::UseSystem(strings.get());
        return *strings;
    }

    // Event names in order, and the properties of the events of one name without what the service
    // attached (super and automatic properties, distinct id, time).
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : product->events()) names.push_back(event["event"].get<std::string>());
        return names;
    }
    std::vector<nlohmann::ordered_json> Events(const std::string& name) const {
        std::vector<nlohmann::ordered_json> out;
        // Collects the names to hide from the super properties as they are now, not as they were
        // when an event was sent, plus the automatic ones.
        nlohmann::ordered_json attached = product->superProperties();
        nlohmann::ordered_json automatic = platform::LocalProductAnalytics::AutomaticProperties();
        for (auto& [key, value] : automatic.items()) attached[key] = value;
        // Works on copies, so the recorded events stay unchanged.
        for (nlohmann::ordered_json event : product->events()) {
            if (event["event"] != name) continue;
            nlohmann::ordered_json own = nlohmann::ordered_json::object();
            nlohmann::ordered_json properties = event["properties"];
            for (auto& [key, value] : properties.items()) {
                // Filtering goes by key alone. With a super property "a", an event holding a, b
                // and time yields only b, and a value that the event itself set under "a" is
                // hidden too.
                if (key == "distinct_id" || key == "time" || attached.contains(key)) continue;
                own[key] = value;
            }
            out.push_back(own);
        }
        // Events without own properties still appear, as empty objects, so the size of the result
        // is the number of events with that name.
        return out;
    }

    std::filesystem::path folder;
    std::unique_ptr<engine::PreferenceStore> prefs;
    std::unique_ptr<engine::SaveFileStore> saveFile;
    std::shared_ptr<platform::RecordingProductAnalytics> product;
    std::shared_ptr<platform::RecordingEngagement> engagement;
    std::shared_ptr<platform::RecordingAttribution> attribution;
    std::shared_ptr<platform::FakeDeviceStatus> device;
    std::unique_ptr<engine::testing::TestEngine> test;
    std::unique_ptr<engine::LocalizationSystem> strings;
};
