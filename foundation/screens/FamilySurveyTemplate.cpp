/*
 * Builds the survey overlay in code: a canvas with a SurveyManager on its root, a dimmed
 * background, and a panel holding the welcome, question and thank-you pages. Buttons and inputs
 * reach the manager, the options and the e-mail question through weak references, so a late event
 * after destruction does nothing. The build only creates and connects objects and leaves the
 * welcome page as the one active page; moving between pages is left to calls on the manager.
 */
#include "foundation/screens/FamilySurveyTemplate.h"

#include "engine/anim/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "foundation/screens/MultipleChoiceQuestion.h"
#include "foundation/screens/ScreenTemplateKit.h"
#include "foundation/screens/SingleChoiceQuestion.h"
#include "foundation/screens/SurveyManager.h"
#include "foundation/screens/SurveyOption.h"
#include "foundation/screens/TextInputQuestion.h"

#include <string>
#include <vector>

namespace {

using engine::GameObject;
using Kit = ScreenTemplateKit;
using engine::ui::UiTextAlignment;

// Adds a centred row of tappable options to a question and registers each in its options list. In
// each pair the first string is the option's value and its object's name, the second the key of
// the text shown.
void AddOptions(SelectionQuestion& question, const std::vector<std::pair<std::string, std::string>>& options) {
    const float spacing = 250.0f;
    // Centres the row on x = 0: four options start at -250 * 3 / 2 = -375 and continue at -125,
    // 125 and 375; three sit at -250, 0 and 250. Options are 230 wide, which leaves gaps of 20.
    const float first = -spacing * (static_cast<float>(options.size()) - 1.0f) / 2.0f;
    for (size_t i = 0; i < options.size(); ++i) {
        const auto& [value, key] = options[i];
        GameObject& object = Kit::Element(question.gameObject(), value, {230.0f, 72.0f}, {first + spacing * static_cast<float>(i), -20.0f});
        auto& fill = object.AddComponent<engine::ui::ProceduralImage>();
        fill.SetRadius(20.0f);
        GameObject& borderObject = Kit::Element(object, "Border", {230.0f, 72.0f}, {0.0f, 0.0f});
        auto& border = borderObject.AddComponent<engine::ui::ProceduralImage>();
        border.SetRadius(20.0f);
        border.SetBorderWidth(3.0f);
        // The border covers the whole option, so it must let taps through to the button it lies
        // on.
        border.SetRaycastTarget(false);
        auto& button = object.AddComponent<engine::ui::Button>();
        auto& option = object.AddComponent<SurveyOption>();
        option.value = value;
        option.buttonImage = &fill;
        option.buttonBorder = &border;
        option.buttonText = &Kit::KeyLabel(object, key, {220.0f, 72.0f}, {0.0f, 0.0f}, Kit::kBodySize);
        // No option is selected yet, so each starts with the idle colour.
        fill.SetColor(SurveyOption::kIdleFill);
        engine::Ref<SurveyOption> weak(&option);
        button.onClick.Add([weak] {
            if (weak) weak->DidSelectOption();
        });
        question.options.emplace_back(&object);
    }
}

// Creates a question of the given type with its id and title label. The question's own type field
// keeps its default here; the multiple-choice and text questions below set theirs after the call.
template <class Q>
Q& Question(GameObject& page, const std::string& id, const std::string& titleKey) {
    GameObject& object = Kit::Element(page, id, {1000.0f, 300.0f}, {0.0f, 40.0f});
    auto& question = object.AddComponent<Q>();
    question.questionId = id;
    question.title = titleKey;
    question.titleLabel = &Kit::KeyLabel(object, titleKey, {1000.0f, 60.0f}, {0.0f, 100.0f}, 36.0f);
    return question;
}

void FamilySurveyTemplateBuild(GameObject& root) {
    engine::ui::RectTransform::Of(root);
    root.AddComponent<engine::ui::Canvas>().SetSortingOrder(50);
    auto& group = root.AddComponent<engine::ui::CanvasGroup>();
    auto& survey = root.AddComponent<SurveyManager>();
    survey.surveyId = FamilySurveyTemplate::kSurveyId;
    survey.canvasGroup = &group;
    // The dim layer takes the taps that miss the panel, so they don't reach the screen behind the
    // survey.
    Kit::Fill(root, "Dim", {0.0f, 0.0f, 0.0f, 0.6f}).SetRaycastTarget(true);
    GameObject& panel = Kit::Element(root, "Panel", {1100.0f, 560.0f}, {0.0f, 0.0f});
    auto& panelImage = panel.AddComponent<engine::ui::ProceduralImage>();
    panelImage.SetColor(Kit::kPanel);
    panelImage.SetRadius(32.0f);
    engine::Ref<SurveyManager> weak(&survey);
    // Wraps an action on the manager as a click handler. The handler copies the action and a weak
    // reference, so it stays valid after this function returns and is skipped once the manager is
    // gone.
    auto call = [weak](auto action) {
        return [weak, action] {
            if (SurveyManager* s = weak.get()) action(*s);
        };
    };
    Kit::KeyButton(panel, "Close", "", {60.0f, 60.0f}, {500.0f, 230.0f}, Kit::kQuietButton, "×")
        .onClick.Add(call([](SurveyManager& s) { s.TerminateSurvey(); }));

    GameObject& welcome = Kit::Element(panel, "Welcome", {1100.0f, 560.0f}, {0.0f, 0.0f});
    Kit::KeyLabel(welcome, "survey_family_welcome_title", {900.0f, 70.0f}, {0.0f, 150.0f}, Kit::kTitleSize);
    Kit::KeyLabel(welcome, "survey_family_welcome_content", {860.0f, 120.0f}, {0.0f, 40.0f}, 30.0f);
    Kit::KeyButton(welcome, "Start", "button_start", {280.0f, 72.0f}, {150.0f, -160.0f}, Kit::kButton)
        .onClick.Add(call([](SurveyManager& s) { s.StartQuestions(); }));
    Kit::KeyButton(welcome, "Skip", "button_not_now", {280.0f, 72.0f}, {-150.0f, -160.0f}, Kit::kQuietButton)
        .onClick.Add(call([](SurveyManager& s) { s.SkipSurvey(); }));
    survey.welcomePage = &welcome;

    // The three questions are built at the same position on this page, so two of them active at
    // once would overlap.
    GameObject& questions = Kit::Element(panel, "Questions", {1100.0f, 560.0f}, {0.0f, 0.0f});
    auto& players = Question<SingleChoiceQuestion>(questions, "plays_with", "survey_family_question_players");
    AddOptions(players, {{"family", "survey_family_option_family"},
                         {"friends", "survey_family_option_friends"},
                         {"kids", "survey_family_option_kids"},
                         {"alone", "survey_family_option_alone"}});
    auto& wishes = Question<MultipleChoiceQuestion>(questions, "wants_more", "survey_family_question_wishes");
    wishes.type = SurveyQuestion::QuestionType::MultipleChoice;
    AddOptions(wishes, {{"games", "survey_family_option_more_games"},
                        {"costumes", "survey_family_option_costumes"},
                        {"music", "survey_family_option_music"}});
    auto& email = Question<TextInputQuestion>(questions, "email", "survey_coming_soon_email_title");
    email.type = SurveyQuestion::QuestionType::TextInput;
    email.format = TextInputQuestion::TextFormat::Email;
    // Placed between the title at 100 and the field at -50, both measured within the question.
    Kit::KeyLabel(email.gameObject(), "survey_coming_soon_email_description", {900.0f, 70.0f}, {0.0f, 40.0f}, 26.0f);
    GameObject& field = Kit::Element(email.gameObject(), "Field", {640.0f, 64.0f}, {0.0f, -50.0f});
    auto& fieldImage = field.AddComponent<engine::ui::ProceduralImage>();
    fieldImage.SetColor({1.0f, 1.0f, 1.0f, 0.15f});
    fieldImage.SetRadius(16.0f);
    auto& input = field.AddComponent<engine::ui::InputField>();
    input.SetContentType(engine::ui::InputField::ContentType::EmailAddress);
    // The typed text and the placeholder share size, place and alignment, so the hint sits exactly
    // where typing will appear.
    input.SetTextComponent(&Kit::Label(field, "Text", {600.0f, 64.0f}, {0.0f, 0.0f}, 26.0f, UiTextAlignment::Left));
    engine::ui::Text& placeholder = Kit::KeyLabel(field, "survey_coming_soon_email_placeholder", {600.0f, 64.0f}, {0.0f, 0.0f}, 26.0f,
                                                  UiTextAlignment::Left);
    placeholder.SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    input.SetPlaceholder(&placeholder);
    email.inputField = &input;
    email.textInputImage = &fieldImage;
    auto& shake = field.AddComponent<engine::TweenAnimation>();
    // With both flags off the shake doesn't run when the field appears and is kept after it ends,
    // so the question can play it again through email.tween.
    shake.autoPlay = false;
    shake.autoKill = false;
    shake.SetFactory([](GameObject& owner) {
        // Only x has a strength, so the field shakes sideways by up to 14 units for 0.4 s.
        return engine::Tweens::ShakePosition(owner.transform(), 0.4f, {14.0f, 0.0f, 0.0f}, 12, 7);
    });
    email.tween = &shake;
    engine::Ref<TextInputQuestion> emailRef(&email);
    // Tells the question that its text changed; the new text itself is not passed on.
    input.onValueChanged.Add([emailRef](const std::string&) {
        if (emailRef) emailRef->DidInputText();
    });
    // Next and skip use the same method; the flag is true when the question is being skipped.
    Kit::KeyButton(questions, "Next", "button_next", {280.0f, 72.0f}, {150.0f, -200.0f}, Kit::kButton)
        .onClick.Add(call([](SurveyManager& s) { s.ProceedToNextQuestion(false); }));
    Kit::KeyButton(questions, "SkipQuestion", "button_skip", {280.0f, 72.0f}, {-150.0f, -200.0f}, Kit::kQuietButton)
        .onClick.Add(call([](SurveyManager& s) { s.ProceedToNextQuestion(true); }));
    survey.questionPage = &questions;

    GameObject& thanks = Kit::Element(panel, "ThankYou", {1100.0f, 560.0f}, {0.0f, 0.0f});
    Kit::KeyLabel(thanks, "survey_coming_soon_email_thank_you_title", {900.0f, 80.0f}, {0.0f, 60.0f}, 56.0f);
    Kit::KeyLabel(thanks, "survey_family_thank_you_content", {860.0f, 80.0f}, {0.0f, -40.0f}, 30.0f);
    // This page and the questions are switched off once they are filled, which leaves the welcome
    // page showing first.
    thanks.SetActive(false);
    survey.thankYouPage = &thanks;
    questions.SetActive(false);
}

}  // namespace

// The prefab carries the build function, so building happens on the root that is passed to it, not
// in this call.
engine::Prefab FamilySurveyTemplate::Make() { return {"FamilySurvey", [](GameObject& root) { FamilySurveyTemplateBuild(root); }}; }
