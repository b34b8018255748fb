/*
 * Checks the analytics facade from outside, by calling it and reading what the recording services,
 * the preferences and the captured log received. Most of the checks concern order and duplication:
 * which record comes first, what is mirrored to the engagement service as text, and what is sent
 * just once. The facade is built lazily, so the first analytics() call in a test also writes the
 * construction records. Tests that count or index records have to allow for those.
 */
#include "AnalyticsFixture.h"

#include "foundation/config/GlobalConfig.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "platform/analytics/IEngagementService.h"

namespace {

using Json = nlohmann::ordered_json;

// Adds nothing to the fixture but a suite name, which also becomes part of the scratch folder's
// name, as in "jh-analytics-<pid>-AnalyticsFacade-<test>".
class AnalyticsFacade : public AnalyticsFixture {};

TEST_F(AnalyticsFacade, ConstructionRegistersTheBuildSuperPropertiesAndTheProcessorPeopleProperties) {
    analytics();
    Json super = product->superProperties();
    EXPECT_EQ(super["bundle_id"], "team.trova.test");
    EXPECT_TRUE(super.contains("build_time"));
    EXPECT_TRUE(super.contains("android_version_number"));
    auto records = product->records();
    ASSERT_FALSE(records.empty());
    // Index 0 holds because SetUp made a new recorder and construction is the only thing that has
    // run, so its people properties are the first record.
    EXPECT_EQ(records[0]["type"], "people_set");
    EXPECT_EQ(records[0]["properties"]["processor_type"], "Test CPU");
    EXPECT_EQ(records[0]["properties"]["is_64bit_process"], true);
    auto attributes = engagement->attributes();
    EXPECT_EQ(attributes["processor_type"], "Test CPU");
    // The mirror holds attributes as text, so the boolean true above appears here as "true".
    EXPECT_EQ(attributes["is_64bit_process"], "true");
    EXPECT_EQ(attributes["$os"], "Linux") << "the mirror carries the automatic people properties";
    EXPECT_EQ(log->Count("[Analytics] Initialized the analytics service."), 1);
}

TEST_F(AnalyticsFacade, ResetStateDropsTheInstanceSoTheNextUseInitialisesAgain) {
    analytics();
    AnalyticsManager::ResetState();
    EXPECT_FALSE(AnalyticsManager::HasInstance());
    analytics();
    // One line per construction: the first analytics() call logs once, and the call after
    // ResetState logs again.
    EXPECT_EQ(log->Count("[Analytics] Initialized the analytics service."), 2);
}

TEST_F(AnalyticsFacade, AppDurationsAreRegisteredBeforeEachEventOnlyWhileTheAppStateComponentExists) {
    // The fixture installed an empty durations source, so nothing has been registered yet and the
    // key must be absent.
    analytics().VisitSettings();
    EXPECT_FALSE(product->events().back()["properties"].contains("app_session_duration"));

    int64_t session = 1500;
    // The lambda captures session by reference, so it would report whatever the variable holds
    // when an event is sent.
    AnalyticsManager::SetAppDurationsSource([&]() -> std::optional<AnalyticsManager::AppDurations> {
        return AnalyticsManager::AppDurations{session, 9000};
    });
    analytics().TrackAppSession(12, "go_to_background");
    // The durations were registered before the event, so this same event already carries 1500 and
    // 9000 as integers.
    Json props = product->events().back()["properties"];
    EXPECT_EQ(props["app_session_duration"], 1500);
    EXPECT_EQ(props["app_start_duration"], 9000);
    EXPECT_TRUE(props["app_session_duration"].is_number_integer());
    auto mirrored = engagement->events().back();
    ASSERT_TRUE(mirrored.properties);
    // An event with properties is mirrored with the super properties merged in, and each value is
    // turned into text: 1500 becomes "1500" and the duration 12 becomes "12".
    EXPECT_EQ((*mirrored.properties)["app_session_duration"], "1500");
    EXPECT_EQ((*mirrored.properties)["duration"], "12");
    EXPECT_TRUE(mirrored.properties->count("distinct_id"));
    EXPECT_TRUE(mirrored.properties->count("time"));
    EXPECT_TRUE(mirrored.properties->count("bundle_id"));

    // The changed value must not show up: the new source returns nothing, so the facade registers
    // nothing and the 1500 from before remains a super property.
    session = 2500;
    AnalyticsManager::SetAppDurationsSource([] { return std::optional<AnalyticsManager::AppDurations>(); });
    analytics().VisitSettings();
    EXPECT_EQ(product->events().back()["properties"]["app_session_duration"], 1500)
        << "without the component the earlier registered value stays attached";
}

// Covers three kinds of bag. Null is mirrored with no property map at all, a text is mirrored with
// an empty map and a log line, and an array converts to an empty map. The product service gets the
// first two events in either case.
TEST_F(AnalyticsFacade, BareAndNonObjectPropertiesReachTheEngagementServiceAsDocumented) {
    analytics().TrackEvent("bare_event");
    auto bare = engagement->events().back();
    EXPECT_EQ(bare.name, "bare_event");
    EXPECT_FALSE(bare.properties) << "an event without properties is mirrored bare";
    EXPECT_EQ(product->events().back()["event"], "bare_event");

    analytics().TrackEvent("odd_event", AnalyticsValue(Json("just text")));
    auto odd = engagement->events().back();
    EXPECT_EQ(odd.name, "odd_event");
    ASSERT_TRUE(odd.properties);
    EXPECT_TRUE(odd.properties->empty());
    EXPECT_EQ(product->events().back()["event"], "odd_event");
    EXPECT_TRUE(log->Contains("[Analytics] The properties of odd_event are not an object; sent without them."));
    EXPECT_TRUE(AnalyticsManager::ToEngagementProperties(AnalyticsValue(Json::array({1, 2}))).empty());
}

TEST_F(AnalyticsFacade, AnUninitialisedServiceIsReportedAndStillGetsTheEvent) {
    auto uninitialised = std::make_shared<platform::RecordingProductAnalytics>(false);
    platform::IProductAnalyticsService::SetCurrent(uninitialised);
    // The facade initialises the service; an outside reset of the library is what leaves it so.
    analytics();
    // Swapped in after the facade was built, so the facade's initialisation reached the first
    // recorder and this second one remains uninitialised. Exchanging the two steps would have the
    // facade initialise it and the warning would not appear.
    platform::IProductAnalyticsService::SetCurrent(std::make_shared<platform::RecordingProductAnalytics>(false));
    auto& current = dynamic_cast<platform::RecordingProductAnalytics&>(platform::IProductAnalyticsService::Current());
    analytics().VisitTVHelp();
    EXPECT_TRUE(log->Contains("[Analytics] The analytics service is not initialized; tracking visit_tv_help will not succeed."));
    // The warning does not stop the event: it is recorded here and also mirrored.
    ASSERT_EQ(current.events().size(), 1u);
    EXPECT_EQ(engagement->events().back().name, "visit_tv_help");
}

TEST_F(AnalyticsFacade, CreateAccountSendsTheEventUnderTheOldIdentityThenAliasesAndIdentifies) {
    PlayerPrefsStore::SetSelectedLocale("ja");
    // Read before the account is created, since identifying the user replaces the distinct id.
    std::string anonymous = product->DistinctId();
    analytics().CreateAccount(std::string("user-1"), true);
    auto records = product->records();
    std::vector<std::string> types;
    // Index of the "create_account" record. Construction has already written records, so the
    // sequence is compared from this index on and the later checks use offsets from it: +1 is the
    // alias, +2 the identify and +3 the people properties.
    size_t first = 0;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i]["type"] == "track" && records[i]["event"] == "create_account") first = i;
    for (size_t i = first; i < records.size(); ++i) types.push_back(records[i]["type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"track", "alias", "identify", "people_set"}));
    // The event must leave before the alias, so that it belongs to the anonymous id; the alias
    // then links that id to "user-1".
    EXPECT_EQ(records[first]["properties"]["distinct_id"], anonymous);
    // Read from the raw record, because "user_id" is a super property by now and LastOwnProperties
    // would filter it out.
    EXPECT_EQ(records[first]["properties"]["user_id"], "user-1");
    EXPECT_EQ(records[first]["properties"]["converted_from_old_user"], true);
    EXPECT_EQ(records[first + 1]["alias"], "user-1");
    EXPECT_EQ(records[first + 2]["distinct_id"], "user-1");
    Json people = records[first + 3]["properties"];
    EXPECT_EQ(people["user_id"], "user-1");
    EXPECT_EQ(people["save_video"], PlayerPrefsStore::saveSession());
    EXPECT_TRUE(people["save_video"].is_boolean());
    EXPECT_EQ(people["selected-locale"], "ja");
    EXPECT_EQ(people[platform::IEngagementService::kExternalIdKey], "user-1");
    EXPECT_EQ(people["external_id"], "user-1");
    EXPECT_EQ(engagement->users(), std::vector<std::string>{"user-1"});
    EXPECT_EQ(engagement->attributes()["external_id"], "user-1");

    Json super = product->superProperties();
    EXPECT_EQ(super["user_id"], "user-1");
    EXPECT_EQ(super["selected-locale"], "ja");
    EXPECT_EQ(super["$os"], "Linux") << "automatic people properties are registered too";

    analytics().VisitSettings();
    auto mirrored = engagement->events().back();
    EXPECT_EQ(product->events().back()["properties"]["distinct_id"], "user-1");
    ASSERT_TRUE(!mirrored.properties) << "an event without properties stays bare in the mirror";
    // An event with a property is needed to see the merged super properties, since the bare one
    // before it is mirrored without them.
    analytics().TapSelectLocale("en");
    EXPECT_EQ((*engagement->events().back().properties)["user_id"], "user-1");
}

TEST_F(AnalyticsFacade, CreateAccountWithoutAnIdSendsTheEventLogsAndKeepsTheIdentity) {
    std::string anonymous = product->DistinctId();
    analytics().CreateAccount(std::nullopt, false);
    EXPECT_EQ(LastEventName(), "create_account");
    // The key survives the filter of LastOwnProperties because, without an id, no "user_id" super
    // property was registered.
    EXPECT_EQ((*LastOwnProperties())["user_id"], "");
    EXPECT_TRUE(log->Contains("Creating user with null user Id."));
    EXPECT_EQ(product->DistinctId(), anonymous);
    // No alias may be written, or the anonymous history would be tied to an account that has no
    // id.
    for (const auto& record : product->records()) EXPECT_NE(record["type"], "alias");
    EXPECT_TRUE(engagement->users().empty());
}

// The once flag affects the product service alone. The second call is recorded as
// "people_set_once", yet the mirror already shows "b" in place of "a", because its attributes are
// overwritten on each call.
TEST_F(AnalyticsFacade, PeoplePropertiesSetOnceOrSetAndAlwaysOverwriteInTheMirror) {
    analytics().SetUserProperties(Json{{"campaign", "a"}}, true);
    analytics().SetUserProperties(Json{{"campaign", "b"}}, true);
    auto records = product->records();
    EXPECT_EQ(records.back()["type"], "people_set_once");
    EXPECT_EQ(engagement->attributes()["campaign"], "b");
    analytics().SetUserProperties(Json{{"campaign", "c"}}, false);
    EXPECT_EQ(product->records().back()["type"], "people_set");
}

TEST_F(AnalyticsFacade, SelectedLocaleIsSetAsPeoplePropertiesAndOnceMoreAsAttributes) {
    analytics();
    // The count starts after construction, which sets attributes of its own.
    size_t before = engagement->attributeCalls().size();
    analytics().SetUserSelectedLocale("zh-Hans", "ChineseSimplified");
    EXPECT_EQ(product->records().back()["properties"]["selected_locale_code"], "zh-Hans");
    auto calls = engagement->attributeCalls();
    int code = 0;
    for (size_t i = before; i < calls.size(); ++i)
        if (calls[i].first == "selected_locale_code") ++code;
    // One call comes from the mirrored people property and one from setting the attribute
    // directly.
    EXPECT_EQ(code, 2);
    EXPECT_EQ(engagement->attributes()["selected_locale_name"], "ChineseSimplified");
}

TEST_F(AnalyticsFacade, DevIdentityIsAPeopleProperty) {
    analytics().UpdateDevIdentity();
    // Checks the kind and not the value, so the test does not depend on how the build is
    // configured.
    EXPECT_TRUE(product->records().back()["properties"]["is_dev"].is_boolean());
    EXPECT_TRUE(engagement->attributes().count("is_dev"));
}

// Each action runs twice and each conversion must arrive once. The flags checked at the end live
// in the preferences, which is what makes the limit last beyond one facade instance.
TEST_F(AnalyticsFacade, ConversionEventsReachTheAttributionServiceOncePerInstallation) {
    ActivityBase game = TestGame();
    analytics().TrackPlayedAnyGameEventForAttribution();
    analytics().TrackPlayedAnyGameEventForAttribution();
    analytics().EndRecordingGame(game, nullptr, true, 10, false);
    analytics().EndRecordingGame(game, nullptr, true, 10, false);
    EXPECT_EQ(attribution->events(), (std::vector<std::string>{"ACTIVATION", "FIRST_ACTIVITY"}));
    EXPECT_TRUE(PlayerPrefsStore::hasActivated());
    EXPECT_TRUE(PlayerPrefsStore::hasFirstActivity());
}

TEST_F(AnalyticsFacade, ExportVideoFollowsOnlyTheFirstSuccessfulExportOfSharingOrSaving) {
    ActivityBase game = TestGame();
    analytics().TrackCompleteVideoSaving(game, false, false);
    // Both NotShared and Unknown count as no export, so just a confirmed share may set the flag.
    analytics().TrackCompleteVideoSharing(game, false, ShareOutcome::NotShared, "");
    analytics().TrackCompleteVideoSharing(game, false, ShareOutcome::Unknown, "");
    EXPECT_TRUE(attribution->events().empty()) << "a failed save or share is no export";
    EXPECT_FALSE(PlayerPrefsStore::hasExportedVideo());

    analytics().TrackCompleteVideoSaving(game, false, true);
    ASSERT_EQ(attribution->events(), std::vector<std::string>{"EXPORT_VIDEO"});
    auto records = product->records();
    // Saving is reported under the same event name as sharing. The event is the product service's
    // last record, as the conversion goes to the attribution service instead.
    EXPECT_EQ(records.back()["event"], "complete_video_sharing") << "the event comes before the conversion";
    // A successful share after a successful save adds no second conversion: the list keeps its
    // size of 1.
    analytics().TrackCompleteVideoSharing(game, true, ShareOutcome::Shared, "mail");
    EXPECT_EQ(attribution->events().size(), 1u) << "sharing and saving share the one flag";
}

// Puts a recognisable token into the configuration, drives events with and without properties
// through the facade, and then searches everything recorded for it.
TEST_F(AnalyticsFacade, TheTokenNeverReachesAnEventAMirrorOrTheLog) {
    auto config = std::make_unique<GlobalConfig>(GlobalConfig::production());
    config->analyticsToken = "tok-5ecret-value";
    // The cache is shared by the whole process, so the original entry is kept aside. The
    // replacement goes in before the first analytics() call, so that the facade is also
    // constructed with the marked token.
    auto saved = std::move(GlobalConfig::cache()["ProductionGlobalConfig"]);
    GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(config);
    analytics().CreateAccount(std::string("user-2"), false);
    analytics().VisitSettings();
    analytics().TrackEvent("with_props", Json{{"a", 1}});
    // Restored before the checks, so a failing one can't leave the marked token behind for later
    // tests.
    GlobalConfig::cache()["ProductionGlobalConfig"] = std::move(saved);

    for (const auto& record : product->records()) EXPECT_EQ(record.dump().find("tok-5ecret-value"), std::string::npos);
    for (const auto& event : engagement->events()) {
        // Bare events have no property map to search.
        if (!event.properties) continue;
        EXPECT_FALSE(event.properties->count("token"));
        for (const auto& [key, value] : *event.properties) EXPECT_EQ(value.find("tok-5ecret-value"), std::string::npos);
    }
    for (const auto& line : log->Lines()) EXPECT_EQ(line.message.find("tok-5ecret-value"), std::string::npos);
}

TEST_F(AnalyticsFacade, PropertyBagMergeAndTextForms) {
    AnalyticsValue bag;
    EXPECT_TRUE(bag.IsNull());
    // The first Set turns the null bag into an object. The second Set of "a" replaces 1 with 2 but
    // keeps the key's place, so "a" still comes before "b".
    bag.Set("a", 1).Set("b", "x").Set("a", 2);
    EXPECT_EQ(bag.json().dump(), R"({"a":2,"b":"x"})");
    // Merging the object appends "c"; merging the text changes nothing.
    bag.Merge(AnalyticsValue(Json{{"c", true}})).Merge(AnalyticsValue(Json("not an object")));
    EXPECT_EQ(bag.json().dump(), R"({"a":2,"b":"x","c":true})");
    // A text comes back without quotes, whereas its JSON form would have them.
    EXPECT_EQ(AnalyticsValue::ToText(Json("plain")), "plain");
    EXPECT_EQ(AnalyticsValue::ToText(Json(false)), "false");
    AnalyticsValue text(Json("t"));
    // Unlike null, a text is not converted to an object, so setting a key on it throws.
    EXPECT_THROW(text.Set("k", 1), std::logic_error);
}

}  // namespace
