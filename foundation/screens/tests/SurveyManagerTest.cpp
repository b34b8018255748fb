/*
 * Runs surveys built in code and checks their order of steps, their timing and the events they
 * send. A test calls MakeSurvey first, then adds questions and options, then runs one frame in
 * which the manager collects the questions, and only then starts the survey. Answers are given
 * through the options or the text field, and ProceedToNextQuestion moves on. Results are read from
 * the journal, which the survey's callbacks fill, from the recorded events, and from which pages
 * and questions are active.
 */
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "foundation/screens/MultipleChoiceQuestion.h"
#include "foundation/screens/SingleChoiceQuestion.h"
#include "foundation/screens/SurveyManager.h"
#include "foundation/screens/SurveyOption.h"
#include "foundation/screens/TextInputQuestion.h"
#include "foundation/screens/tests/ScreensFixture.h"

using engine::GameObject;

namespace {

// Keeps the survey under construction in a member, so AddQuestion works only after MakeSurvey has
// been called.
class SurveyManagerTest : public ScreensFixture {
protected:
    // A survey overlay with the three pages; questions are added under the question page.
    SurveyManager& MakeSurvey(bool thankYou) {
        GameObject& root = GameObject::Create("Survey");
        auto& group = root.AddComponent<engine::ui::CanvasGroup>();
        survey = &root.AddComponent<SurveyManager>();
        survey->surveyId = "family_survey";
        survey->canvasGroup = &group;
        // Without the welcome page StartSurvey leads straight to the first question, so the tests
        // need no call to StartQuestions.
        survey->showWelcomePage = false;
        survey->showThankYouPage = thankYou;
        survey->welcomePage = &GameObject::Create("Welcome", &root);
        survey->questionPage = &GameObject::Create("Questions", &root);
        survey->thankYouPage = &GameObject::Create("ThankYou", &root);
        // All three callbacks write to one list, so a test can check the order between answers,
        // skips and completion, not just that each happened.
        survey->onAnswerQuestion.Add([this](SurveyQuestion& q) { journal.push_back("answer " + q.questionId); });
        survey->onSkipQuestion.Add([this](SurveyQuestion& q) { journal.push_back("skip " + q.questionId); });
        survey->onCompleteSurvey.Add([this] { journal.push_back("complete"); });
        return *survey;
    }
    // The survey follows the order in which questions are created, so the order of calls in a test
    // is the order of the survey.
    template <class Q>
    Q& AddQuestion(const std::string& id) {
        GameObject& object = GameObject::Create(id, survey->questionPage.get());
        auto& question = object.AddComponent<Q>();
        question.questionId = id;
        return question;
    }
    // The option is tied to its question only by being created below it. The image is what the
    // option recolours when its selection changes.
    SurveyOption& AddOption(SurveyQuestion& question, const std::string& value) {
        GameObject& object = GameObject::Create(value, &question.gameObject());
        auto& option = object.AddComponent<SurveyOption>();
        option.value = value;
        option.buttonImage = &object.AddComponent<engine::ui::Image>();
        return option;
    }

    // Null until MakeSurvey runs, and not reset when the survey destroys its object. The test that
    // goes that far watches a Ref to the object instead.
    SurveyManager* survey = nullptr;
    std::vector<std::string> journal;
};

TEST_F(SurveyManagerTest, OneQuestionWithTheThankYouPageCompletesAfterTwoSecondsThenFadesAway) {
    MakeSurvey(true);
    auto& question = AddQuestion<SingleChoiceQuestion>("who");
    SurveyOption& family = AddOption(question, "family");
    engine::Ref<GameObject> overlay(&survey->gameObject());
    test.RunFrames(1);
    EXPECT_FLOAT_EQ(survey->canvasGroup->alpha(), 0.0f);
    survey->StartSurvey();
    EXPECT_EQ(LastEvent("start_survey")["survey_id"], "family_survey");
    EXPECT_EQ(LastEvent("start_survey")["number_of_question"], 1);
    // At 60 frames per second 40 frames are about 0.67 s, enough for the fade of 0.5 s.
    test.RunFrames(40);
    EXPECT_FLOAT_EQ(survey->canvasGroup->alpha(), 1.0f) << "faded in over 0.5 s";

    family.DidSelectOption();
    survey->ProceedToNextQuestion(false);
    EXPECT_TRUE(survey->thankYouPage->activeSelf());
    EXPECT_FALSE(survey->questionPage->activeSelf());
    EXPECT_EQ(LastEvent("answer_survey_question")["question_id"], "who");
    EXPECT_EQ(LastEvent("answer_survey_question")["answer"], "family");
    // 114 frames are 1.9 s, just short of the two seconds. The 12 frames that follow bring it to
    // 2.1 s, so completion must fall between the two checks.
    test.RunFrames(114);
    EXPECT_TRUE(LastEvent("complete_survey").is_null()) << "1.9 s in";
    test.RunFrames(12);
    EXPECT_EQ(LastEvent("complete_survey")["survey_id"], "family_survey");
    EXPECT_EQ(journal, (std::vector<std::string>{"answer who", "complete"}));
    // The object must outlive the completion event, since the fade has only begun. The next 30
    // frames, 0.5 s, cover the rest of it.
    ASSERT_TRUE(overlay);
    test.RunFrames(30);
    EXPECT_FALSE(overlay) << "destroyed after the 0.3 s fade";
}

TEST_F(SurveyManagerTest, SkippingAnUnansweredQuestionSendsNoAnswer) {
    MakeSurvey(false);
    AddQuestion<SingleChoiceQuestion>("first");
    AddQuestion<TextInputQuestion>("second");
    test.RunFrames(1);
    survey->StartSurvey();
    survey->ProceedToNextQuestion(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"skip first"}));
    EXPECT_TRUE(LastEvent("answer_survey_question").is_null());
    EXPECT_FALSE(survey->questions[0]->gameObject().activeSelf());
    EXPECT_TRUE(survey->questions[1]->gameObject().activeSelf());
}

TEST_F(SurveyManagerTest, ChainedDependentQuestionsWhoseRuleFailsAreSkippedTogether) {
    MakeSurvey(false);
    auto& kids = AddQuestion<SingleChoiceQuestion>("has_kids");
    SurveyOption& yes = AddOption(kids, "yes");
    SurveyOption& no = AddOption(kids, "no");
    auto& ages = AddQuestion<MultipleChoiceQuestion>("kids_ages");
    // The question is shown only if the given option of the given question is selected. Both
    // dependents name "yes", so choosing "no" rules out both.
    ages.dependentQuestion = {&kids, &yes};
    auto& favourite = AddQuestion<SingleChoiceQuestion>("kids_favourite");
    favourite.dependentQuestion = {&kids, &yes};
    auto& email = AddQuestion<TextInputQuestion>("email");
    test.RunFrames(1);
    ASSERT_EQ(survey->questions.size(), 4u) << "inactive questions are found too";
    survey->StartSurvey();
    no.DidSelectOption();
    survey->ProceedToNextQuestion(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"answer has_kids", "skip kids_ages", "skip kids_favourite"}));
    // A single call moved the index from 0 to 3. Each question passed over on the way is reported
    // through the skip callback, just like one skipped by hand.
    EXPECT_EQ(survey->currQuestionIndex, 3);
    EXPECT_TRUE(email.gameObject().activeSelf());
    EXPECT_FALSE(ages.gameObject().activeSelf());
    EXPECT_FALSE(favourite.gameObject().activeSelf());
}

TEST_F(SurveyManagerTest, OptionsSelectDeselectAndRedraw) {
    MakeSurvey(false);
    auto& single = AddQuestion<SingleChoiceQuestion>("single");
    SurveyOption& a = AddOption(single, "a");
    SurveyOption& b = AddOption(single, "b");
    auto& multiple = AddQuestion<MultipleChoiceQuestion>("multiple");
    SurveyOption& x = AddOption(multiple, "x");
    SurveyOption& y = AddOption(multiple, "y");
    SurveyOption& z = AddOption(multiple, "z");
    test.RunFrames(1);
    // Options react after the first frame alone; the survey is never started here.
    a.DidSelectOption();
    b.DidSelectOption();
    EXPECT_FALSE(a.isSelected.Value()) << "the previous choice goes off";
    EXPECT_EQ(*single.AnswerDict(), (nlohmann::ordered_json{{"single", "b"}}));
    EXPECT_EQ(b.buttonImage->color(), SurveyOption::kSelectedFill);
    EXPECT_EQ(a.buttonImage->color(), SurveyOption::kIdleFill);
    b.DidSelectOption();
    EXPECT_FALSE(single.HasAnswered()) << "tapping the selected option again deselects it";
    EXPECT_FALSE(single.AnswerDict().has_value());

    z.DidSelectOption();
    x.DidSelectOption();
    y.DidSelectOption();
    // The second tap takes x out again. The selection was z, x, y and becomes z, y, which differs
    // from the order of creation, so a result sorted by position would fail.
    x.DidSelectOption();
    EXPECT_EQ(*multiple.AnswerDict(), (nlohmann::ordered_json{{"multiple", {"z", "y"}}})) << "in selection order";
}

TEST_F(SurveyManagerTest, EmailQuestionsProceedOnlyWithAnAddress) {
    struct Case {
        const char* text;
        bool proceeds;
    };
    // The refused rows each break one rule: no dot in the domain, empty text, two at signs, two
    // dots in a row, a domain part starting with a hyphen, a trailing dot, and a space. Upper
    // case, plus, apostrophe and an inner hyphen are accepted.
    const Case cases[] = {
        {"Parent@Example.COM", true},  {"a.b+c@mail.example.org", true}, {"o'neil@x-y.example", true},
        {"name@localhost", false},     {"", false},                     {"two@@example.com", false},
        {"a..b@example.com", false},   {"a@-bad.example", false},       {"a@example.", false},
        {"with space@example.com", false},
    };
    MakeSurvey(false);
    auto& question = AddQuestion<TextInputQuestion>("email");
    question.format = TextInputQuestion::TextFormat::Email;
    auto& background = question.gameObject().AddComponent<engine::ui::Image>();
    question.textInputImage = &background;
    test.RunFrames(1);
    for (const Case& c : cases) {
        question.inputText = c.text;
        EXPECT_EQ(question.CanProceed(), c.proceeds) << c.text;
        // CanProceed also paints the background, so the colour is read after the call and must be
        // the invalid one exactly when the text is refused.
        EXPECT_EQ(background.color() == TextInputQuestion::kInvalidColor, !c.proceeds) << c.text;
    }
    question.format = TextInputQuestion::TextFormat::Number;
    question.inputText = "abc";
    EXPECT_TRUE(question.CanProceed()) << "numbers are free-form";
    // Length is no reason for refusal: this address has 200 + 1 + 100 + 4 = 305 characters.
    EXPECT_TRUE(TextInputQuestion::IsEmailAddress(std::string(200, 'a') + "@" + std::string(100, 'b') + ".com"));
}

TEST_F(SurveyManagerTest, CallsOutOfOrderAreLoggedAndIgnored) {
    MakeSurvey(false);
    test.RunFrames(1);
    survey->StartSurvey();
    // There is no question to leave, so the call logs index 0 of a count of 0 and does not end the
    // survey. SkipSurvey can still do that below.
    survey->ProceedToNextQuestion(false);
    EXPECT_TRUE(test.log().Contains("no question 0 of 0 in the survey family_survey"));

    survey->SkipSurvey();
    EXPECT_EQ(LastEvent("skip_survey")["has_started"], false);
    // The survey has ended, so none of these three calls may send another event. The full event
    // list below would show it.
    survey->ProceedToNextQuestion(true);
    survey->TerminateSurvey();
    survey->CompleteSurvey();
    EXPECT_TRUE(test.log().Contains("after the survey family_survey ended"));
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"start_survey", "skip_survey"})) << "one end only";
    // Lets 0.5 s pass so that the closing fade and the removal of the object also run after those
    // late calls.
    test.RunFrames(30);
}

TEST_F(SurveyManagerTest, AMissingIdIsLoggedAndTheSurveyStillRuns) {
    MakeSurvey(false);
    survey->surveyId = "";
    auto& only = AddQuestion<TextInputQuestion>("free");
    test.RunFrames(1);
    EXPECT_TRUE(test.log().Contains("SurveyId is not provided."));
    survey->StartSurvey();
    only.inputText = "More dancing games!";
    // With one question and no thank-you page, this call both answers and completes the survey.
    // The completion event is there at once, without another frame.
    survey->ProceedToNextQuestion(false);
    EXPECT_EQ(LastEvent("answer_survey_question")["answer"], "More dancing games!");
    EXPECT_EQ(LastEvent("complete_survey")["survey_id"], "");
}

}  // namespace
