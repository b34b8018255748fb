/*
 * Checks what AnalyticsManager sends for taps, screen visits, surveys and ratings. A table pairs
 * calls with the event name and properties they should produce, and a loop clears the records,
 * makes the call and compares. The tests after the table look at effects that the loop doesn't
 * compare: a log line for an odd survey answer, and the people properties that go with a rating or
 * an email address. For those two the order of the records matters, so the tests read the end of
 * the product record list.
 */
#include "AnalyticsFixture.h"

#include "foundation/storage/SaveFileUtils.h"

#include <functional>

namespace {

using Json = nlohmann::ordered_json;
using Fizzmoor::Common::GameId;

struct ScreenEventCatalogueCatalogueCase {
    const char* name;
    std::function<void(AnalyticsManager&)> call;
    // Empty: the call sends nothing.
    std::string event;
    Json properties;
};

const Json kScreenEventCatalogueGame = {{"game_id", "EggDrop"}, {"game_name", "Egg Drop!"}};

// The type exists only in this file, so DidTapPurchaseProduct has to accept it as a template
// argument. productName is sent as product_name and productLink as product_link.
struct TvProduct {
    std::string productName;
    std::string productLink;
};

class ScreenEventCatalogue : public AnalyticsFixture {};

TEST_F(ScreenEventCatalogue, EachOperationSendsItsEventWithExactlyTheListedProperties) {
    const ActivityBase game = TestGame();
    // A game given as std::nullopt drops the game_id key. A survey answer is sent when it is text
    // or a list of texts; the number 5 and the mixed list ["a", 1] drop the answer key but still
    // send the event. An unknown entry number such as 7 is sent as "unknown", where 1 gives
    // "shown_from_settings". A rating of 0 sends nothing, while a rating of 4 with no saved
    // matches reports metagamesCompleted as 0.
    const ScreenEventCatalogueCatalogueCase cases[] = {
        {"visit settings", [](auto& a) { a.VisitSettings(); }, "visit_settings", {}},
        {"setup video", [](auto& a) { a.DidTapWatchSetupVideo(); }, "tap_watch_setup_video", {}},
        {"faqs", [](auto& a) { a.DidTapFAQs(); }, "tap_faqs", {}},
        {"contact support", [](auto& a) { a.DidTapContactSupport(); }, "tap_contact_support", {}},
        {"locale toggle", [](auto& a) { a.TrackDeviceLocalePrompt("ja"); }, "selected_locale", {{"locale", "ja"}}},
        {"landing settings", [](auto& a) { a.VisitSettingsScreen(); }, "visit_settings_screen", {}},
        {"contact us", [](auto& a) { a.TapContactUs(); }, "settings_tap_contact_us", {}},
        {"quit", [](auto& a) { a.TapQuit(); }, "settings_tap_quit", {}},
        {"tv setup tutorial", [](auto& a) { a.TapTvSetupTutorial(); }, "settings_tap_tv_setup_tutorial", {}},
        {"tv help", [](auto& a) { a.VisitTVHelp(); }, "visit_tv_help", {}},
        {"tv help learn more", [](auto& a) { a.DidTapTVHelpLearnMore(); }, "tap_tv_help_learn_more", {}},
        {"tv help products", [](auto& a) { a.DidTapSeeProducts(); }, "tap_tv_help_see_products", {}},
        {"purchase product", [](auto& a) { a.DidTapPurchaseProduct(TvProduct{"Cable", "https://shop.test/cable"}); },
         "tap_purchase_tv_product", {{"product_name", "Cable"}, {"product_link", "https://shop.test/cable"}}},
        {"setup instructor dialog", [](auto& a) { a.TrackTVOptimalSetupInstructorDialog("tapped_ignore"); },
         "tv_setup_optimal_setup_instructor_dialog", {{"action", "tapped_ignore"}}},
        {"setup education shown from settings",
         [](auto& a) { a.TrackTVOptimalSetupEducation(AnalyticsManager::TVOptimalSetupEducationShownAction(1)); },
         "tv_setup_optimal_setup_education", {{"action", "shown_from_settings"}}},
        {"setup education from an unknown entry",
         [](auto& a) { a.TrackTVOptimalSetupEducation(AnalyticsManager::TVOptimalSetupEducationShownAction(7)); },
         "tv_setup_optimal_setup_education", {{"action", "unknown"}}},
        {"visit game instructions", [&](auto& a) { a.VisitGameInstructions(game); }, "visit_game_instructions", kScreenEventCatalogueGame},
        {"instructions right", [&](auto& a) { a.DidTapInstructionsScreenRightArrow(game); },
         "tap_instructions_screen_right_arrow", kScreenEventCatalogueGame},
        {"instructions left", [&](auto& a) { a.DidTapInstructionsScreenLeftArrow(game); },
         "tap_instructions_screen_left_arrow", kScreenEventCatalogueGame},
        {"email registration with game",
         [](auto& a) { a.TrackEmailRegistration("p@example.test", "coming_soon_tile", GameId::FlipFlop); },
         "email_registration", {{"email", "p@example.test"}, {"source", "coming_soon_tile"}, {"game_id", "FlipFlop"}}},
        {"email registration without game",
         [](auto& a) { a.TrackEmailRegistration("p@example.test", "coming_soon_tile", std::nullopt); },
         "email_registration", {{"email", "p@example.test"}, {"source", "coming_soon_tile"}}},
        {"start survey", [](auto& a) { a.TrackStartSurvey("s1", GameId::EggDrop, 3); }, "start_survey",
         {{"survey_id", "s1"}, {"number_of_question", 3}, {"game_id", "EggDrop"}}},
        {"start survey without game", [](auto& a) { a.TrackStartSurvey("s1", std::nullopt, 3); }, "start_survey",
         {{"survey_id", "s1"}, {"number_of_question", 3}}},
        {"skip survey", [](auto& a) { a.TrackSkipSurvey("s1", GameId::EggDrop, true); }, "skip_survey",
         {{"survey_id", "s1"}, {"has_started", true}, {"game_id", "EggDrop"}}},
        {"complete survey", [](auto& a) { a.TrackCompleteSurvey("s1", std::nullopt); }, "complete_survey",
         {{"survey_id", "s1"}}},
        {"text answer", [](auto& a) { a.TrackAnswerSurveyQuestion("q1", "Great"); }, "answer_survey_question",
         {{"question_id", "q1"}, {"answer", "Great"}}},
        {"multiple-choice answer", [](auto& a) { a.TrackAnswerSurveyQuestion("q2", Json::array({"a", "c"})); },
         "answer_survey_question", {{"question_id", "q2"}, {"answer", Json::array({"a", "c"})}}},
        {"numeric answer is left out", [](auto& a) { a.TrackAnswerSurveyQuestion("q3", 5); }, "answer_survey_question",
         {{"question_id", "q3"}}},
        {"mixed list answer is left out", [](auto& a) { a.TrackAnswerSurveyQuestion("q4", Json::array({"a", 1})); },
         "answer_survey_question", {{"question_id", "q4"}}},
        {"match tile on a mobile build", [](auto& a) { a.TrackTappedMetagameWithConnectedDisplays(2); },
         "track_tapped_metagame_tile", {{"displays", 2}}},
        {"party question mark", [](auto& a) { a.TrackTappedPartyQuestionMark(); }, "tapped_party_question_mark", {}},
        {"rematch", [&](auto& a) { a.TrackTapRematchMetaGame(game); }, "tap_rematch_meta_game", kScreenEventCatalogueGame},
        {"exit match", [&](auto& a) { a.TrackTapExitMetaGame(game); }, "tap_exit_meta_game", kScreenEventCatalogueGame},
        {"unlock tile", [&](auto& a) { a.UnlockMetaGame(game); }, "unlock_meta_game_tile", kScreenEventCatalogueGame},
        {"rate us shown", [](auto& a) { a.TrackRateUsShowMain(); }, "show_rate_us_main", {}},
        {"rate us closed", [](auto& a) { a.TrackRateUsMainClose(); }, "rate_us_main_close", {}},
        {"rating before any match", [](auto& a) { a.TrackRateUsMainSubmitRating(4); }, "in_app_rating",
         {{"rating", 4}, {"metagamesCompleted", 0}}},
        {"zero stars sends nothing", [](auto& a) { a.TrackRateUsMainSubmitRating(0); }, "", {}},
        {"review shown", [](auto& a) { a.TrackRateUsShowReview(); }, "show_rate_us_review", {}},
        {"review closed", [](auto& a) { a.TrackRateUsReviewClose(); }, "rate_us_review_close", {}},
        {"write review", [](auto& a) { a.TrackRateUsReviewWrite(); }, "rate_us_review_write_review", {}},
        {"locale picked", [](auto& a) { a.TapSelectLocale("zh-Hant"); }, "locale_selected",
         {{"locale_identifier_code", "zh-Hant"}}},
    };
    // Records from the first use of the manager are made here, before the first ClearRecords(),
    // and so stay out of the first row's count.
    analytics();
    for (const ScreenEventCatalogueCatalogueCase& c : cases) {
        ClearRecords();
        c.call(analytics());
        if (c.event.empty()) {
            EXPECT_EQ(EventCount(), 0u) << c.name;
            continue;
        }
        // Counts events, not all records: the email rows also write a people_set record and still
        // have to give 1. A failure leaves the test here, because the next lines read that event.
        ASSERT_EQ(EventCount(), 1u) << c.name;
        EXPECT_EQ(LastEventName(), c.event) << c.name;
        // Rows written with {} hold null, which has to compare equal to an event without
        // properties.
        Json expected = c.properties.is_null() ? Json::object() : c.properties;
        EXPECT_TRUE(SameProperties(expected, *LastOwnProperties())) << c.name;
    }
}

TEST_F(ScreenEventCatalogue, AnUnhandledSurveyAnswerIsLoggedAndTheEventStillSent) {
    analytics().TrackAnswerSurveyQuestion("q3", true);
    EXPECT_TRUE(log->Contains("[Survey] unhandled answer type."));
    EXPECT_EQ(LastEventName(), "answer_survey_question");
}

TEST_F(ScreenEventCatalogue, RatingCountsCompletedMatchesAndSetsTheRatingAsAPeopleProperty) {
    // The count is read when the rating is submitted, so it has to be saved before the call; the 3
    // stored here comes back as metagamesCompleted = 3.
    SaveFileUtils::store().Save("kTimesCompletedMetagame", 3);
    analytics().TrackRateUsMainSubmitRating(5);
    EXPECT_EQ((*LastOwnProperties())["metagamesCompleted"], 3);
    // A copy taken after the call, so it holds both the event and the people record and their
    // places can be compared.
    auto records = product->records();
    ASSERT_EQ(records.back()["type"], "people_set");
    EXPECT_EQ(records.back()["properties"]["app_rating"], 5);
    EXPECT_EQ(records[records.size() - 2]["event"], "in_app_rating") << "the people property follows the event";
    // The engagement side holds the rating as the text "5", while the product record above keeps
    // the number 5.
    EXPECT_EQ(engagement->attributes()["app_rating"], "5");
}

// The order is the reverse of the rating test: the people property comes first and the event last.
// Swapping the two steps in the manager would fail this test even though the same data is sent.
TEST_F(ScreenEventCatalogue, EmailRegistrationSetsThePeopleEmailBeforeTheEvent) {
    analytics().TrackEmailRegistration("p@example.test", "coming_soon_tile", std::nullopt);
    auto records = product->records();
    // size() is unsigned, so size() - 2 with fewer than two records would wrap round to a huge
    // index. This stops the test before that.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[records.size() - 2]["type"], "people_set");
    EXPECT_EQ(records[records.size() - 2]["properties"]["$email"], "p@example.test");
    EXPECT_EQ(records.back()["event"], "email_registration");
    // The address is expected twice on the engagement side, as its email and as the $email
    // attribute.
    EXPECT_EQ(engagement->email(), "p@example.test");
    EXPECT_EQ(engagement->attributes()["$email"], "p@example.test");
}

}  // namespace
