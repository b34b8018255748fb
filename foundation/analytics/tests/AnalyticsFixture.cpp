/*
 * Gives each test its own scratch folder, stores and recording services, and reads back what the
 * analytics facade sent to them. SetUp installs the recorders as the current services and then
 * drops the facade, so the first analytics() call in a test builds a new one against them.
 * TearDown detaches the global store pointers before the stores are freed. The property helpers
 * then reduce a recorded event to what the caller itself supplied.
 */
#include "AnalyticsFixture.h"

#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/storage/SaveFileUtils.h"

#include <unistd.h>

void AnalyticsFixture::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs apart and the suite and test names keep tests within one
    // run apart.
    folder = std::filesystem::temp_directory_path() /
             ("jh-analytics-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    // Clears what an interrupted run with the same process id and test name may have left, so the
    // stores start empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    prefs = std::make_unique<engine::PreferenceStore>(folder / "prefs.sqlite");
    saveFile = std::make_unique<engine::SaveFileStore>(folder / "SaveFile.json");
    // The stores are lent as raw pointers; the fixture stays their owner.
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
    AnalyticsManager::ResetState();
    AnalyticsManager::SetAppDurationsSource({});
    AnalyticsManager::SetCurrentUserIdSource({});
    // Created last, so a test's line counts start after set-up.
    log = std::make_unique<engine::testing::LogCapture>();
}

void AnalyticsFixture::TearDown() {
    AnalyticsManager::ResetState();
    AnalyticsManager::SetAppDurationsSource({});
    AnalyticsManager::SetCurrentUserIdSource({});
    // Must come before the resets below, or the global holders would point to destroyed stores.
    PlayerPrefsStore::UseStore(nullptr);
    SaveFileUtils::UseStore(nullptr);
    log.reset();
    prefs.reset();
    saveFile.reset();
    std::filesystem::remove_all(folder);
}

std::optional<nlohmann::ordered_json> AnalyticsFixture::LastOwnProperties() const {
    auto events = product->events();
    if (events.empty()) return std::nullopt;
    nlohmann::ordered_json props = events.back()["properties"];
    // Super properties are read now, not as they were when the event was sent. An own key that
    // shares its name with a super or automatic property is filtered out too, so such keys must be
    // checked on the raw record.
    nlohmann::ordered_json attached = product->superProperties();
    nlohmann::ordered_json automatic = platform::LocalProductAnalytics::AutomaticProperties();
    for (auto& [key, value] : automatic.items()) attached[key] = value;
    nlohmann::ordered_json own = nlohmann::ordered_json::object();
    for (auto& [key, value] : props.items()) {
        if (key == "distinct_id" || key == "time" || attached.contains(key)) continue;
        own[key] = value;
    }
    return own;
}

std::string AnalyticsFixture::LastEventName() const {
    auto events = product->events();
    return events.empty() ? "" : events.back()["event"].get<std::string>();
}

ActivityBase AnalyticsFixture::TestGame() {
    ActivityBase game;
    game.id = Fizzmoor::Common::GameId::EggDrop;
    game.localizedName = "Egg Drop!";
    return game;
}

::testing::AssertionResult SameProperties(const nlohmann::ordered_json& expected, const nlohmann::ordered_json& actual) {
    // A null value also has size 0, so the object check is what rejects it against an empty
    // expectation. Equal sizes let both iterators below advance together.
    if (expected.size() != actual.size() || !actual.is_object())
        return ::testing::AssertionFailure() << "expected " << expected.dump() << "\n  actual " << actual.dump();
    auto e = expected.begin();
    auto a = actual.begin();
    for (; e != expected.end(); ++e, ++a) {
        // JSON equality treats 1 and 1.0 as equal, hence the separate comparison of types.
        if (e.key() != a.key() || *e != *a || e->type() != a->type())
            return ::testing::AssertionFailure() << "at " << e.key() << ": expected " << expected.dump() << "\n  actual "
                                                 << actual.dump();
    }
    return ::testing::AssertionSuccess();
}
