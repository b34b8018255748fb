/*
 * Builds and removes the surroundings that the screen tests share. The constructor points
 * process-wide services at objects made for this one test, then loads an empty scene; the
 * destructor takes back the hooks that would otherwise refer to freed objects. Tests drive the
 * engine through `test` and read the effects of a screen from `product` and `opener`.
 */
#pragma once

#include "engine/localization/LocalizationSystem.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/UiSystem.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/devicestatus/FakeDeviceStatus.h"
#include "platform/url/RecordingUrlOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// An engine on the manual clock with an empty scene, scratch stores, recording analytics and URL
// handler, a fake device, and the app's string tables in English.
class ScreensFixture : public ::testing::Test {
protected:
    ScreensFixture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id, suite and test name keep tests that run in parallel out of each other's
        // files. The folder is emptied first, since process ids can come round again.
        folder_ = std::filesystem::temp_directory_path() /
                  ("jh-screens-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        prefs_ = std::make_unique<engine::PreferenceStore>(folder_ / "prefs.sqlite");
        saveFile_ = std::make_unique<engine::SaveFileStore>(folder_ / "SaveFile.json");
        // Only raw pointers are handed over here; the fixture keeps ownership of both stores, so
        // the hooks must be cleared before the stores are freed.
        PlayerPrefsStore::UseStore(prefs_.get());
        SaveFileUtils::UseStore(saveFile_.get());
        product = std::make_shared<platform::RecordingProductAnalytics>();
        platform::IProductAnalyticsService::SetCurrent(product);
        platform::IEngagementService::SetCurrent(std::make_shared<platform::RecordingEngagement>());
        platform::IAttributionService::SetCurrent(std::make_shared<platform::RecordingAttribution>());
        device = std::make_shared<platform::FakeDeviceStatus>();
        platform::IDeviceStatus::SetCurrent(device);
        // The manager's state is static and would carry over from one test to the next, so it is
        // reset both here and in the destructor.
        AnalyticsManager::ResetState();
        opener = std::make_shared<platform::RecordingUrlOpener>();
        platform::UrlOpener::Use(opener);
        // Without JH_SOURCE_DIR the string tables are looked for under the working directory,
        // which must then be the source root.
        const char* source = std::getenv("JH_SOURCE_DIR");
        tables_ = std::make_unique<engine::LocalizationSystem>(std::filesystem::path(source ? source : ".") / "assets" / "localization");
        tables_->Initialize();
        tables_->SetSelectedLocale(engine::Locale::CreateLocale("en"));
        LocalizationExtensions::UseSystem(tables_.get());
        // The lambda captures this fixture, so the destructor replaces it with an empty source
        // before the members go.
        PlayerPrefsStore::SetSelectedLocaleSource([this] { return tables_->SelectedLocale().Code(); });
        // UiSystem's values are static too, so every test starts from the same size and density
        // whatever the one before it set.
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        engine::ui::UiSystem::SetScreenDpi(0.0f);
        test.LoadScene([](engine::Scene&) {});
    }
    // The order matters: the hooks are cleared first, then the stores are destroyed, and only then
    // is the folder holding their files deleted.
    ~ScreensFixture() override {
        AnalyticsManager::ResetState();
        platform::UrlOpener::Use(nullptr);
        LocalizationExtensions::UseSystem(nullptr);
        PlayerPrefsStore::SetSelectedLocaleSource({});
        PlayerPrefsStore::UseStore(nullptr);
        SaveFileUtils::UseStore(nullptr);
        prefs_.reset();
        saveFile_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Names of the tracked events, in order.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& event : product->events()) names.push_back(event["event"].get<std::string>());
        return names;
    }
    // The properties of the last event named `name`; null JSON when there is none.
    nlohmann::ordered_json LastEvent(const std::string& name) const {
        nlohmann::ordered_json found;
        for (const auto& event : product->events()) {
            // The loop does not stop at a match, so a later event of the same name replaces an
            // earlier one.
            if (event["event"] == name) found = event["properties"];
        }
        return found;
    }

    engine::LocalizationSystem& tables() { return *tables_; }

    // Members are destroyed in reverse order after the destructor's body, so the engine goes last,
    // after the tables and recorders declared below it.
    engine::testing::TestEngine test;
    std::shared_ptr<platform::RecordingProductAnalytics> product;
    std::shared_ptr<platform::FakeDeviceStatus> device;
    std::shared_ptr<platform::RecordingUrlOpener> opener;

private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::unique_ptr<engine::SaveFileStore> saveFile_;
    std::unique_ptr<engine::LocalizationSystem> tables_;
};
