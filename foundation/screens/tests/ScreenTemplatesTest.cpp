/*
 * Tests the settings and family survey templates as whole screens: each is instantiated, run for a
 * frame so that its parts can start, and then driven mainly through its own buttons. Buttons are
 * found by object name, so a press also checks that the template wired it to its handler. Results
 * are read from the opened addresses, the tracked events and the state and texts of the screen.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "foundation/screens/FamilySurveyTemplate.h"
#include "foundation/screens/SettingsView.h"
#include "foundation/screens/SettingsViewTemplate.h"
#include "foundation/screens/SurveyManager.h"
#include "foundation/screens/SurveyOption.h"
#include "foundation/screens/TextInputQuestion.h"
#include "foundation/screens/tests/ScreensFixture.h"

using engine::GameObject;

namespace {

using ScreenTemplatesTest = ScreensFixture;

// Returns the first button whose object has the name. A missing one throws, which fails the test
// and names the button.
engine::ui::Button& ButtonNamed(GameObject& root, const std::string& name) {
    for (engine::ui::Button* button : root.GetComponentsInChildren<engine::ui::Button>(true)) {
        if (button->gameObject().name() == name) return *button;
    }
    throw std::runtime_error("no button " + name);
}

TEST_F(ScreenTemplatesTest, SettingsTemplateWiresItsButtonsAndFollowsTheLanguage) {
    GameObject& root = engine::Instantiate(SettingsViewTemplate::Make(4));
    auto* view = root.GetComponent<SettingsView>();
    view->SetViewModel(std::make_shared<SettingsViewModel>());
    test.RunFrames(1);
    ASSERT_EQ(view->languageToggles.size(), 4u);
    EXPECT_TRUE(view->languageToggles[0]->isOn());
    EXPECT_FALSE(view->appInChinaPrivacyPolicy->gameObject().activeSelf()) << "not the China build";
    ButtonNamed(root, "Faqs").Press();
    ButtonNamed(root, "Email").Press();
    ASSERT_EQ(opener->urls.size(), 2u);
    EXPECT_EQ(opener->urls[0], "https://www.jollyhop.app/help");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(opener->urls[1].rfind("mailto:", 0), 0u);

    view->languageToggles[3]->SetIsOn(true);  // Japanese
    // Gives the texts a frame to take up the new language before they are read.
    test.RunFrames(1);
    const auto titles = root.GetComponentsInChildren<engine::ui::Text>(true);
    const bool japaneseTitle = std::any_of(titles.begin(), titles.end(), [](const engine::ui::Text* t) { return t->text() == "設定"; });
    EXPECT_TRUE(japaneseTitle) << "the screen's texts follow the selected language";
    const std::string footer = view->footerStringEvent->gameObject().GetComponent<engine::ui::Text>()->text();
    EXPECT_EQ(footer.rfind("バージョン 2.3.4 · <link=", 0), 0u) << footer;
}

TEST_F(ScreenTemplatesTest, SurveyTemplateWalksToTheThankYouPage) {
    GameObject& root = engine::Instantiate(FamilySurveyTemplate::Make());
    // This reference tests false once the object is destroyed, so the end of the test can ask
    // about the overlay without touching `root`, which is dangling by then.
    engine::Ref<GameObject> overlay(&root);
    auto* survey = root.GetComponent<SurveyManager>();
    test.RunFrames(1);
    ASSERT_EQ(survey->questions.size(), 3u);
    survey->StartSurvey();
    ButtonNamed(root, "Start").Press();
    for (SurveyOption* option : root.GetComponentsInChildren<SurveyOption>(true)) {
        if (option->value == "kids") ButtonNamed(option->gameObject(), "kids").Press();
    }
    ButtonNamed(root, "Next").Press();
    ButtonNamed(root, "SkipQuestion").Press();
    auto* field = root.GetComponentInChildren<engine::ui::InputField>(true);
    field->SetText("not an address");
    // The text has no "@", so the question refuses it and the survey stays at index 2, the last of
    // its three questions.
    ButtonNamed(root, "Next").Press();
    EXPECT_EQ(survey->currQuestionIndex, 2) << "a refused address does not proceed";
    // The check lower-cases a copy of the answer, so the capitals pass and the event still carries
    // them as typed.
    field->SetText("Parent@Example.org");
    ButtonNamed(root, "Next").Press();
    EXPECT_TRUE(survey->thankYouPage->activeSelf());
    EXPECT_EQ(LastEvent("answer_survey_question")["answer"], "Parent@Example.org");
    test.RunFrames(160);
    EXPECT_EQ(LastEvent("complete_survey")["survey_id"], FamilySurveyTemplate::kSurveyId);
    EXPECT_FALSE(overlay) << "gone after the fade";
}

}  // namespace
