// The event catalogue of the screens, help, surveys, match, rating and language.
#include "foundation/analytics/AnalyticsManager.h"

#include "engine/base/Log.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/storage/SaveFileUtils.h"
#include "platform/analytics/IEngagementService.h"
#include "platform/analytics/IProductAnalyticsService.h"

namespace {

using Fizzmoor::Common::GameIdMethods;

// A missing game leaves "game_id" out of the bag altogether, so an event from outside a game
// differs from one that names a game by the key's absence and not by a placeholder value.
void SetGameIdIfGiven(AnalyticsValue& props, std::optional<Fizzmoor::Common::GameId> gameId) {
    if (gameId) props.Set("game_id", GameIdMethods::Name(*gameId));
}

}  // namespace

// Events sent by name alone hand over no bag, and the engagement mirror then receives them bare,
// without even the super properties. The literal is the event's identity in the recorded data, so
// renaming a method is harmless while changing its string starts a new event.
void AnalyticsManager::VisitSettings() { TrackEvent("visit_settings"); }
void AnalyticsManager::DidTapWatchSetupVideo() { TrackEvent("tap_watch_setup_video"); }
void AnalyticsManager::DidTapFAQs() { TrackEvent("tap_faqs"); }
void AnalyticsManager::DidTapContactSupport() { TrackEvent("tap_contact_support"); }

// Sends "selected_locale" with the key "locale"; TapSelectLocale below uses another event name and
// another key, so the two can't be swapped.
void AnalyticsManager::TrackDeviceLocalePrompt(const std::string& locale) {
    TrackEvent("selected_locale", AnalyticsValue::Object().Set("locale", locale));
}

// Separate from VisitSettings: "visit_settings_screen" and "visit_settings" are counted as two
// events.
void AnalyticsManager::VisitSettingsScreen() { TrackEvent("visit_settings_screen"); }
void AnalyticsManager::TapContactUs() { TrackEvent("settings_tap_contact_us"); }
void AnalyticsManager::TapQuit() { TrackEvent("settings_tap_quit"); }
void AnalyticsManager::TapTvSetupTutorial() { TrackEvent("settings_tap_tv_setup_tutorial"); }
void AnalyticsManager::VisitTVHelp() { TrackEvent("visit_tv_help"); }
void AnalyticsManager::DidTapTVHelpLearnMore() { TrackEvent("tap_tv_help_learn_more"); }
void AnalyticsManager::DidTapSeeProducts() { TrackEvent("tap_tv_help_see_products"); }

void AnalyticsManager::DidTapPurchaseProduct(const std::string& productName, const std::string& productLink) {
    TrackEvent("tap_purchase_tv_product",
               AnalyticsValue::Object().Set("product_name", productName).Set("product_link", productLink));
}

void AnalyticsManager::TrackTVOptimalSetupInstructorDialog(const std::string& action) {
    TrackEvent("tv_setup_optimal_setup_instructor_dialog", AnalyticsValue::Object().Set("action", action));
}

void AnalyticsManager::TrackTVOptimalSetupEducation(const std::string& action) {
    TrackEvent("tv_setup_optimal_setup_education", AnalyticsValue::Object().Set("action", action));
}

// Maps an entry point to an action text and sends nothing itself. 0 gives "shown_from_tile", 1
// gives "shown_from_settings", and any other number, such as 2 or -1, gives "unknown", so a new
// entry point needs its own case to be told apart.
std::string AnalyticsManager::TVOptimalSetupEducationShownAction(int entryPoint) {
    switch (entryPoint) {
        case 0: return "shown_from_tile";
        case 1: return "shown_from_settings";
        default: return "unknown";
    }
}

// The bag starts as an empty object because the event has no properties beyond those that
// TrackWithGame takes from the game.
void AnalyticsManager::VisitGameInstructions(const ActivityBase& game) {
    TrackWithGame("visit_game_instructions", AnalyticsValue::Object(), game);
}

void AnalyticsManager::DidTapInstructionsScreenRightArrow(const ActivityBase& game) {
    TrackWithGame("tap_instructions_screen_right_arrow", AnalyticsValue::Object(), game);
}

void AnalyticsManager::DidTapInstructionsScreenLeftArrow(const ActivityBase& game) {
    TrackWithGame("tap_instructions_screen_left_arrow", AnalyticsValue::Object(), game);
}

void AnalyticsManager::TrackEmailRegistration(const std::string& email, const std::string& source,
                                              std::optional<GameId> gameId) {
    // Before the event, so the event is already attributed to a user with an e-mail.
    PeopleSetMirrored(AnalyticsValue::Object().Set("$email", email));
    // The people property above travels under the key "$email"; this call hands the same address
    // to the engagement service through its dedicated setter.
    platform::IEngagementService::Current().SetEmail(email);
    AnalyticsValue props = AnalyticsValue::Object();
    // Keys keep the order in which they are set, so the event lists "email", "source" and then, if
    // there is a game, "game_id".
    props.Set("email", email).Set("source", source);
    SetGameIdIfGiven(props, gameId);
    TrackEvent("email_registration", std::move(props));
}

// The count is stored as a JSON integer, not as text. Survey "s1" with 3 questions and no game
// gives {"survey_id":"s1","number_of_question":3}.
void AnalyticsManager::TrackStartSurvey(const std::string& surveyId, std::optional<GameId> gameId, int numOfQuestion) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("survey_id", surveyId).Set("number_of_question", numOfQuestion);
    SetGameIdIfGiven(props, gameId);
    TrackEvent("start_survey", std::move(props));
}

void AnalyticsManager::TrackSkipSurvey(const std::string& surveyId, std::optional<GameId> gameId, bool hasStarted) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("survey_id", surveyId).Set("has_started", hasStarted);
    SetGameIdIfGiven(props, gameId);
    // The bag is moved into the call, so every property has to be set before this line.
    TrackEvent("skip_survey", std::move(props));
}

void AnalyticsManager::TrackCompleteSurvey(const std::string& surveyId, std::optional<GameId> gameId) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("survey_id", surveyId);
    SetGameIdIfGiven(props, gameId);
    TrackEvent("complete_survey", std::move(props));
}

// Accepts a text or a list of texts as the answer. For other kinds the event is still sent, with
// "question_id" alone, so an answered question is counted even when its answer can't be reported.
void AnalyticsManager::TrackAnswerSurveyQuestion(const std::string& questionId, const nlohmann::ordered_json& answer) {
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("question_id", questionId);
    // Starts true for any array, and the loop can only clear it. ["a","b"] stays true, ["a",3]
    // becomes false at the second item, and an empty array stays true because no item clears it,
    // so it is sent as an empty list.
    bool textList = answer.is_array();
    if (textList)
        for (const auto& item : answer) textList = textList && item.is_string();
    if (answer.is_string() || textList)
        props.Set("answer", answer);
    else
        engine::LogError("[Survey] unhandled answer type.");
    TrackEvent("answer_survey_question", std::move(props));
}

void AnalyticsManager::TrackTappedMetagameWithConnectedDisplays(int numberOfDisplays) {
    // Outside mobile platforms the tap leaves no trace, so a missing event there says nothing
    // about use.
    if (!PlatformUtils::isMobile) return;
    TrackEvent("track_tapped_metagame_tile", AnalyticsValue::Object().Set("displays", numberOfDisplays));
}

void AnalyticsManager::TrackTappedPartyQuestionMark() { TrackEvent("tapped_party_question_mark"); }

void AnalyticsManager::TrackTapRematchMetaGame(const ActivityBase& metaGame) {
    TrackWithGame("tap_rematch_meta_game", AnalyticsValue::Object(), metaGame);
}

void AnalyticsManager::TrackTapExitMetaGame(const ActivityBase& metaGame) {
    TrackWithGame("tap_exit_meta_game", AnalyticsValue::Object(), metaGame);
}

void AnalyticsManager::UnlockMetaGame(const ActivityBase& metaGame) {
    TrackWithGame("unlock_meta_game_tile", AnalyticsValue::Object(), metaGame);
}

void AnalyticsManager::TrackRateUsShowMain() { TrackEvent("show_rate_us_main"); }
void AnalyticsManager::TrackRateUsMainClose() { TrackEvent("rate_us_main_close"); }

// A rating below 1, such as 0, sends no event and leaves an earlier "app_rating" untouched.
void AnalyticsManager::TrackRateUsMainSubmitRating(int rating) {
    if (rating < 1) return;
    // 0 is the default handed to the store for a player with no saved count.
    int completed = SaveFileUtils::store().Load<int>("kTimesCompletedMetagame", 0);
    TrackEvent("in_app_rating", AnalyticsValue::Object().Set("rating", rating).Set("metagamesCompleted", completed));
    // Keeps the rating on the user as well as on the event, so a later rating replaces the user's
    // value while each event keeps its own.
    PeopleSetMirrored(AnalyticsValue::Object().Set("app_rating", rating));
}

void AnalyticsManager::TrackRateUsShowReview() { TrackEvent("show_rate_us_review"); }
void AnalyticsManager::TrackRateUsReviewClose() { TrackEvent("rate_us_review_close"); }
void AnalyticsManager::TrackRateUsReviewWrite() { TrackEvent("rate_us_review_write_review"); }

// Reports the choice only; the locale among the user's people properties is set separately,
// through SetUserSelectedLocale.
void AnalyticsManager::TapSelectLocale(const std::string& localeIdentifierCode) {
    TrackEvent("locale_selected", AnalyticsValue::Object().Set("locale_identifier_code", localeIdentifierCode));
}
