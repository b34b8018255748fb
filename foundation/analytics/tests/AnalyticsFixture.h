#pragma once

#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/testing/LogCapture.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "platform/analytics/RecordingAttribution.h"
#include "platform/analytics/RecordingEngagement.h"
#include "platform/analytics/RecordingProductAnalytics.h"
#include "platform/devicestatus/FakeDeviceStatus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// Recording services, a fake device and scratch stores for one test; a fresh facade.
class AnalyticsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    AnalyticsManager& analytics() { return AnalyticsManager::shared(); }
    // The properties of the last tracked event without what the service attached (automatic and
    // super properties, distinct id, time); none when no event was tracked since ClearRecords.
    std::optional<nlohmann::ordered_json> LastOwnProperties() const;
    std::string LastEventName() const;
    size_t EventCount() const { return product->events().size(); }
    void ClearRecords() { product->ClearRecords(); }

    // "game_id"/"game_name" of the test game.
    static ActivityBase TestGame();

    std::filesystem::path folder;
    std::unique_ptr<engine::PreferenceStore> prefs;
    std::unique_ptr<engine::SaveFileStore> saveFile;
    std::shared_ptr<platform::RecordingProductAnalytics> product;
    std::shared_ptr<platform::RecordingEngagement> engagement;
    std::shared_ptr<platform::RecordingAttribution> attribution;
    std::shared_ptr<platform::FakeDeviceStatus> device;
    std::unique_ptr<engine::testing::LogCapture> log;
};

// Same keys, values and JSON kinds (integer, floating, text, bool, array) in the same order.
::testing::AssertionResult SameProperties(const nlohmann::ordered_json& expected, const nlohmann::ordered_json& actual);
