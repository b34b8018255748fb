/*
 * Tests the alert dialog from three sides: the model factories and the texts they look up, the
 * bindings that carry model values into the widgets, and the calls that open and close the dialog
 * on the view stack. The fixture installs generated string tables, both dialog templates, a base
 * view and a recording browser opener. Most tests build a model with Model, show it with Open,
 * which runs the fades to their end, and then read widgets or press buttons. The string tables,
 * the browser opener and the settings opener are set through static calls and outlive a test, so
 * destructors reset them.
 */
#include "foundation/views/tests/ViewsFixture.h"

#include "engine/localization/LocalizationSystem.h"
#include "engine/ui/Image.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizedStringKey.h"
#include "foundation/views/AlertDialogTemplate.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/InAppBrowser.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using engine::LogLevel;
using Text = AlertDialogViewModel::Text;

// String tables whose English text of a key is "EN:<key>" and whose Japanese text is "JA:<key>",
// so a dialog shows which key it looked up.
class StringTables {
public:
    // Writes the files, then builds the system on their folder and registers it. Initialize has to
    // come after the files exist and before a factory looks up a key. The keys come from
    // AllEntries, so a new key needs no change here.
    StringTables() {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() / ("jh-dialog-tables-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "TableCollection-Main");
        nlohmann::json en, ja;
        for (const auto& entry : LocalizedStringKey::AllEntries()) {
            en[entry.key] = "EN:" + entry.key;
            ja[entry.key] = "JA:" + entry.key;
        }
        // Each stream is a temporary that is flushed and closed at the end of its statement, so
        // the three files are complete before the system is given the folder.
        std::ofstream(folder_ / "settings.json") << R"({"availableLocales": ["en", "ja"], "fallbackLocales": ["en"]})";
        std::ofstream(folder_ / "TableCollection-Main" / "en.json") << en.dump();
        std::ofstream(folder_ / "TableCollection-Main" / "ja.json") << ja.dump();
        system_ = std::make_unique<engine::LocalizationSystem>(folder_);
        system_->Initialize();
        LocalizationExtensions::UseSystem(system_.get());
    }
    // The extensions were given a raw pointer, so it is withdrawn here, before system_ is
    // destroyed with the other members.
    ~StringTables() {
        LocalizationExtensions::UseSystem(nullptr);
        std::filesystem::remove_all(folder_);
    }
    engine::LocalizationSystem& system() { return *system_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<engine::LocalizationSystem> system_;
};

// Base lies under every dialog opened here, so closing the dialog uncovers a view and does not
// empty the stack.
class AlertDialogTest : public ViewsFixture {
protected:
    AlertDialogTest() {
        manager->alertDialogTemplate = AlertDialogTemplate::Make(false);
        manager->alertDialogTemplateWide = AlertDialogTemplate::Make(true);
        base = &Make({"Base"});
        manager->OpenView(base, false);
        // The lambda captures this fixture, so the destructor has to remove it before opened is
        // gone.
        InAppBrowser::SetOpener([this](const std::string& url) { opened.push_back(url); });
    }
    ~AlertDialogTest() override {
        InAppBrowser::SetOpener({});
        // The permission test installs an opener that refers to one of its local variables.
        // Clearing it here also covers that test returning early from a failed ASSERT.
        ViewManager::SetOpenSettingsApp({});
    }

    // Opens through the manager and runs the fades, since the task yields the dialog only once it
    // has faded in. The dialog stays on the stack: a second call in the same test opens another
    // one above the first.
    AlertDialogView& Open(std::shared_ptr<AlertDialogViewModel> model, bool wide = false) {
        engine::Task<AlertDialogView*> opening = manager->OpenAlertDialog(std::move(model), wide);
        RunFades();
        EXPECT_TRUE(opening.IsCompleted());
        return *opening.Result();
    }

    // Takes the button texts first, because most tests vary only those, and passes them last,
    // where the constructor expects them. Left out, the input text, placeholder and regular
    // expression are absent, which is not the same as empty.
    static std::shared_ptr<AlertDialogViewModel> Model(Text left, Text right, Text inputText = std::nullopt,
                                                       Text placeholder = std::nullopt,
                                                       std::optional<std::regex> regex = std::nullopt) {
        return std::make_shared<AlertDialogViewModel>("Title", "Content", inputText, placeholder, regex, left, right);
    }

    // As a member it is constructed before the fixture's constructor body runs, so the tables are
    // registered by the time the templates and Base are made.
    StringTables tables;
    View* base = nullptr;
    // Addresses handed to the browser opener, in the order of the clicks.
    std::vector<std::string> opened;
};

struct FactoryCase {
    std::string name;
    // Takes both actions so that one test body can drive every factory; the rows for one-button
    // alerts ignore the second.
    std::function<std::shared_ptr<AlertDialogViewModel>(AlertDialogViewModel::Action, AlertDialogViewModel::Action)> make;
    std::string title;
    std::string content;
    std::string left;
    // std::nullopt means that the alert has no right button.
    Text right;
};

class AlertDialogFactoryTest : public AlertDialogTest, public ::testing::WithParamInterface<FactoryCase> {};

// Checks the model, then the dialog opened from it, then the buttons. The actions only count, so
// the counters show which button ran which action and how often.
TEST_P(AlertDialogFactoryTest, TextsAndButtonActions) {
    const FactoryCase& c = GetParam();
    int leftTaps = 0, rightTaps = 0;
    auto model = c.make([&] { ++leftTaps; }, [&] { ++rightTaps; });
    // Looked up once: a later language change leaves the model as it is.
    tables.system().SetSelectedLocale(engine::Locale::CreateLocale("ja"));

    EXPECT_EQ(model->title.Value(), c.title);
    EXPECT_EQ(model->content.Value(), c.content);
    EXPECT_EQ(model->leftButtonText.Value(), c.left);
    EXPECT_EQ(model->rightButtonText.Value(), c.right);
    EXPECT_EQ(model->leftButtonTextColor.Value(), Color32::White());
    EXPECT_EQ(model->rightButtonTextColor.Value(), Color32::White());
    // The optionals must hold nothing at all: an empty input text would already show the input
    // field.
    EXPECT_FALSE(model->inputFieldText.Value());
    EXPECT_FALSE(model->inputFieldPlaceholderText.Value());
    EXPECT_FALSE(model->inputFieldRegex.Value());

    AlertDialogView& dialog = Open(model);
    EXPECT_EQ(dialog.titleText->text(), c.title);
    EXPECT_EQ(dialog.contentText->text(), c.content);
    EXPECT_EQ(dialog.leftButtonText->text(), c.left);
    EXPECT_EQ(dialog.rightButton->gameObject().activeSelf(), c.right.has_value());
    EXPECT_FALSE(dialog.inputField->gameObject().activeSelf()) << "no factory sets input values";

    int leftPublished = 0;
    // One press has to do two things: run the action given to the factory and publish on the
    // model's channel.
    model->onTapLeftButton.Subscribe([&](const EmptyMessage&) { ++leftPublished; });
    dialog.leftButton->Press();
    EXPECT_EQ(leftTaps, 1);
    EXPECT_EQ(leftPublished, 1);
    EXPECT_EQ(rightTaps, 0);
    dialog.rightButton->Press();  // an inactive button does nothing
    EXPECT_EQ(rightTaps, c.right ? 1 : 0);
    EXPECT_EQ(StackNames(*manager).back(), "AlertDialog") << "a tap does not close the dialog";
}

using Action = AlertDialogViewModel::Action;
// The first three rows expect the EN: prefix because their texts come from the tables; the other
// three expect the words exactly as the factory writes them. The number given to the space alert
// ends up in its text: 250 becomes "at least 250MB space".
INSTANTIATE_TEST_SUITE_P(
    Factories, AlertDialogFactoryTest,
    ::testing::Values(
        FactoryCase{"GrantCameraPermissionAlert",
                    [](Action l, Action r) { return AlertDialogViewModel::GrantCameraPermissionAlert(l, r); },
                    "EN:alert_camera_permission_title", "EN:alert_camera_permission_content", "EN:button_not_now",
                    "EN:button_go_to_settings"},
        FactoryCase{"GrantGalleryPermissionAlert",
                    [](Action l, Action r) { return AlertDialogViewModel::GrantGalleryPermissionAlert(l, r); },
                    "EN:alert_gallery_permissions_title", "EN:alert_gallery_permissions_content", "EN:button_not_now",
                    "EN:button_go_to_settings"},
        FactoryCase{"BazaarPartyEndGameAlert",
                    [](Action l, Action r) { return AlertDialogViewModel::BazaarPartyEndGameAlert(l, r); },
                    "EN:alert_end_game_title", "EN:alert_end_game_content", "EN:button_ok", "EN:button_stay"},
        FactoryCase{"VideoDownloadAlert", [](Action l, Action) { return AlertDialogViewModel::VideoDownloadAlert(l); },
                    "Video downloaded", "You can find it in your Gallery", "Confirm", std::nullopt},
        FactoryCase{"NotEnoughSpaceAlert",
                    [](Action l, Action) { return AlertDialogViewModel::NotEnoughSpaceAlert(l, 250); },
                    "Unable to download",
                    "Your device doesn't have enough space to download the videos, you need at least 250MB space.",
                    "Confirm", std::nullopt},
        FactoryCase{"VideoDeleteAlert", [](Action l, Action r) { return AlertDialogViewModel::VideoDeleteAlert(l, r); },
                    "Are you sure you want to delete this video?",
                    "You can turn off highlight video saving under settings", "Cancel", "Delete"}),
    [](const ::testing::TestParamInfo<FactoryCase>& info) { return info.param.name; });

// Here the language is selected before the factory runs, so the looked-up texts are Japanese. The
// test above switches afterwards and expects the English ones to stay.
TEST_F(AlertDialogTest, FactoriesLookTheirTextsUpInTheSelectedLanguage) {
    tables.system().SetSelectedLocale(engine::Locale::CreateLocale("ja"));
    auto model = AlertDialogViewModel::BazaarPartyEndGameAlert({}, {});
    EXPECT_EQ(model->title.Value(), "JA:alert_end_game_title");
    EXPECT_EQ(model->rightButtonText.Value(), "JA:button_stay");
    auto fixed = AlertDialogViewModel::VideoDeleteAlert({}, {});
    EXPECT_EQ(fixed->title.Value(), "Are you sure you want to delete this video?") << "written texts are not looked up";
}

TEST_F(AlertDialogTest, ANoneButtonTextHidesTheButtonAndAnEmptyOneShowsAnEmptyLabel) {
    AlertDialogView& hidden = Open(Model("Left", std::nullopt));
    EXPECT_TRUE(hidden.leftButton->gameObject().activeSelf());
    EXPECT_FALSE(hidden.rightButton->gameObject().activeSelf());

    // std::string() makes an optional that holds an empty text, so both buttons are shown, the
    // right one with an empty label.
    AlertDialogView& empty = Open(Model(std::string(), std::string()));
    EXPECT_TRUE(empty.leftButton->gameObject().activeSelf());
    EXPECT_TRUE(empty.rightButton->gameObject().activeSelf());
    EXPECT_EQ(empty.rightButtonText->text(), "");

    // Changes the model of a dialog that is already open: removing the text hides the button, and
    // a new text both shows it and fills the label.
    empty.model()->rightButtonText.SetValue(std::nullopt);
    EXPECT_FALSE(empty.rightButton->gameObject().activeSelf()) << "the binding follows later changes";
    empty.model()->rightButtonText.SetValue("Back");
    EXPECT_TRUE(empty.rightButton->gameObject().activeSelf());
    EXPECT_EQ(empty.rightButtonText->text(), "Back");
}

// Instantiates the template directly instead of opening it through the manager, so that template
// texts can be put in place before SetModel binds the model over them.
TEST_F(AlertDialogTest, EmptyTitleAndContentKeepTheTemplatesTextsAndColoursApply) {
    engine::GameObject& object = engine::Instantiate(manager->alertDialogTemplate, managerObject);
    auto& dialog = *object.GetComponent<AlertDialogView>();
    dialog.titleText->SetText("Template title");
    dialog.contentText->SetText("Template content");
    // The title is an empty string and the content is absent; either way the binding must leave
    // the widget's text alone. The left button gets a colour of its own and the right one none,
    // which comes out as white.
    dialog.SetModel(std::make_shared<AlertDialogViewModel>(std::string(), std::nullopt, std::nullopt, std::nullopt,
                                                           std::nullopt, "OK", "No", Color32{10, 20, 30, 255},
                                                           std::nullopt));
    EXPECT_EQ(dialog.titleText->text(), "Template title");
    EXPECT_EQ(dialog.contentText->text(), "Template content");
    EXPECT_EQ(dialog.leftButtonText->color(), (Color32{10, 20, 30, 255}.ToVec4()));
    EXPECT_EQ(dialog.rightButtonText->color(), glm::vec4(1.0f));

    dialog.model()->title.SetValue("Loading…");
    EXPECT_EQ(dialog.titleText->text(), "Loading…");
    // The rule holds after binding too: an empty title does not clear the label, so the last text
    // that was not empty stays.
    dialog.model()->title.SetValue(std::string());
    EXPECT_EQ(dialog.titleText->text(), "Loading…");
}

TEST_F(AlertDialogTest, TheInputFieldIsShownByTheInputTextsPresence) {
    AlertDialogView& placeholderOnly = Open(Model("OK", std::nullopt, std::nullopt, "E-mail"));
    EXPECT_FALSE(placeholderOnly.inputField->gameObject().activeSelf()) << "bound after the placeholder, the text decides";

    // An empty input text is still present, so it shows the field where the placeholder alone did
    // not.
    AlertDialogView& withText = Open(Model("OK", std::nullopt, std::string(), std::nullopt));
    EXPECT_TRUE(withText.inputField->gameObject().activeSelf());
    EXPECT_EQ(withText.inputField->contentType(), engine::ui::InputField::ContentType::EmailAddress);

    AlertDialogView& both = Open(Model("OK", std::nullopt, "me@example.com", "E-mail"));
    EXPECT_EQ(both.inputField->text(), "me@example.com");
    // The cast relies on the template using a Text as placeholder; static_cast would not notice
    // another type.
    EXPECT_EQ(static_cast<engine::ui::Text*>(both.inputField->placeholder())->text(), "E-mail");
}

TEST_F(AlertDialogTest, TheRegexColoursTheFieldUntilTheNextKeystroke) {
    AlertDialogView& open = Open(Model("OK", std::nullopt, "abc", "E-mail"));
    EXPECT_TRUE(open.ValidateInputText()) << "no regular expression: any text is valid";

    // The expression wants characters, an @, more characters, a dot and lower-case letters. "abc"
    // has no @ and fails.
    AlertDialogView& dialog =
        Open(Model("OK", std::nullopt, "abc", "E-mail", std::regex(R"([^@\s]+@[^@\s]+\.[a-z]+)")));
    auto* background = dialog.inputField->GetComponent<engine::ui::Image>();
    EXPECT_FALSE(dialog.ValidateInputText());
    EXPECT_EQ(background->color(), AlertDialogView::kInvalidInputColor);
    EXPECT_NEAR(background->color().r, 208.0f / 255.0f, 1e-6);
    EXPECT_NEAR(background->color().a, 0.3f, 1e-6);

    // Injected text goes to the field only once it is selected and activated, and it arrives when
    // the next frame runs.
    dialog.inputField->Select();
    dialog.inputField->ActivateInputField();
    events->InjectText("@");
    test.RunFrames(1);
    EXPECT_EQ(dialog.inputField->text(), "abc@");
    EXPECT_EQ(background->color(), AlertDialogView::kValidInputColor) << "an edit resets the style";
    // Colour and validity are separate: typing restores the normal colour, although "abc@" still
    // lacks the part after the @.
    EXPECT_FALSE(dialog.IsInputTextValid()) << "until validated anew";

    events->InjectText("ex.com");
    test.RunFrames(1);
    EXPECT_TRUE(dialog.ValidateInputText());
    EXPECT_EQ(background->color(), AlertDialogView::kValidInputColor);
}

TEST_F(AlertDialogTest, AClickOnALinkOfTheContentOpensItsAddressAndAPlainClickNothing) {
    auto model = Model("OK", std::nullopt);
    model->content.SetValue(R"(<link="https://help.example.com/camera">Help</link> and more words here)");
    AlertDialogView& dialog = Open(model);
    engine::ui::UiSystem::UpdateLayout();
    // Fixed-advance layout: 0.5 em per character, one centred top line of 24 characters.
    const engine::ui::Rect rect = dialog.contentText->rectTransform().canvasRect();
    // The tags take no room, so the line is "Help and more words here", 24 characters, and starts
    // 12 advances left of the centre. At a font size of 20 the advance is 10 and the line starts
    // 120 units left of it.
    const float advance = dialog.contentText->fontSize() * 0.5f;
    const float lineStart = rect.center().x - 12.0f * advance;
    // y grows upwards, so the top edge is rect.y plus the height, and half a font size below it is
    // the middle of the first line.
    const float y = rect.y + rect.height - dialog.contentText->fontSize() * 0.5f;

    // Offset 20 is where "here" begins, outside the link; offset 2 in the click below is the
    // middle of "Help", inside it.
    events->InjectClick({lineStart + 20.0f * advance, y});
    test.RunFrames(1);
    EXPECT_TRUE(opened.empty()) << "plain text";
    events->InjectClick({lineStart + 2.0f * advance, y});
    test.RunFrames(1);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://help.example.com/camera"}));
}

// The loose view is instantiated without a parent and so belongs to no manager. The call reports
// that by a completed task with a null result, not by a fault, so callers have to check the
// result.
TEST_F(AlertDialogTest, OpeningOverAViewWithoutAManagerYieldsNoneWithAWarning) {
    engine::GameObject& loose = engine::Instantiate(Template<TestScreen>({"Loose"}));
    // Cleared so that the line count below covers this one call and shows the warning to be its
    // only output.
    test.log().Clear();
    engine::Task<AlertDialogView*> opening = AlertDialogView::Open(loose.GetComponent<View>(), Model("OK", std::nullopt));
    ASSERT_TRUE(opening.IsCompleted());
    EXPECT_EQ(opening.Result(), nullptr);
    EXPECT_EQ(test.scenes().FindAll<AlertDialogView>(true).size(), 0u);
    ASSERT_EQ(test.log().Lines().size(), 1u);
    EXPECT_EQ(test.log().Count(LogLevel::Warning, "AlertDialogView: Loose has no view manager; the dialog is not opened"), 1);
}

// Opens through the static call, which finds the manager from the view it is given. The dialog is
// on the stack directly above Base and sorts one higher.
TEST_F(AlertDialogTest, OpenOverAViewUsesItsManagerAndCloseFadesTheDialogOut) {
    engine::Task<AlertDialogView*> opening = AlertDialogView::Open(base, Model("OK", std::nullopt));
    EXPECT_FALSE(opening.IsCompleted()) << "completes once faded in";
    RunFades();
    AlertDialogView* dialog = opening.Result();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->gameObject().name(), "AlertDialog");
    EXPECT_EQ(StackNames(*manager), (std::vector<std::string>{"Base", "AlertDialog"}));
    EXPECT_EQ(dialog->canvas()->sortingOrder(), base->canvas()->sortingOrder() + 1);

    // Turns false when the dialog is destroyed, which the raw pointer could not show; that pointer
    // must not be used after the fades below.
    engine::Ref<AlertDialogView> weak(dialog);
    test.log().Clear();
    dialog->Close();
    EXPECT_EQ(test.log().Count(LogLevel::Info, AlertDialogView::kClosingLog), 1);
    // The dialog leaves the stack inside Close; the object itself lives on until its exit fade is
    // over.
    EXPECT_EQ(StackNames(*manager), (std::vector<std::string>{"Base"}));
    RunFades();
    EXPECT_FALSE(weak);
}

// Only the top view may be closed. The refused close logs an error and leaves the stack as it was.
TEST_F(AlertDialogTest, ADialogUnderAnotherViewIsNotClosed) {
    AlertDialogView& dialog = Open(Model("OK", std::nullopt));
    View& above = Make({"Above"});
    manager->OpenView(&above, false);
    dialog.Close();
    EXPECT_EQ(test.log().Count(LogLevel::Error, "AlertDialogView cannot be closed because it is not on top of stack"), 1);
    EXPECT_EQ(StackNames(*manager), (std::vector<std::string>{"Base", "AlertDialog", "Above"}));
}

// With destroyWhenClosed off, closing only deactivates the dialog, so the reference stays valid.
// Reopening it assigns no model, and the title still follows the one bound the first time.
TEST_F(AlertDialogTest, AKeptDialogOpensAgainWithItsBindings) {
    AlertDialogView& dialog = Open(Model("OK", std::nullopt));
    dialog.destroyWhenClosed = false;
    dialog.Close();
    RunFades();
    EXPECT_FALSE(dialog.gameObject().activeSelf());
    manager->OpenView(&dialog, false);
    dialog.model()->title.SetValue("Again");
    EXPECT_EQ(dialog.titleText->text(), "Again");
}

// The template is instantiated but SetModel is not called. Reading the model then throws instead
// of yielding null, and the tap handler, which needs the model, fails in the same way.
TEST_F(AlertDialogTest, TheModelMustBeAssignedBeforeItIsRead) {
    engine::GameObject& object = engine::Instantiate(manager->alertDialogTemplate, managerObject);
    auto& dialog = *object.GetComponent<AlertDialogView>();
    EXPECT_THROW(dialog.model(), std::invalid_argument);
    EXPECT_THROW(dialog.OnTapLeftButton(), std::invalid_argument);
}

// The counter runs on through both passes, and each pass presses the settings button once: it goes
// from 0 to 1 in the camera pass and from 1 to 2 in the gallery pass.
TEST_F(AlertDialogTest, ThePermissionAlertsAreWideAndTheirButtonsCloseThem) {
    int settingsOpened = 0;
    ViewManager::SetOpenSettingsApp([&] { ++settingsOpened; });
    for (bool gallery : {false, true}) {
        SCOPED_TRACE(gallery ? "gallery" : "camera");
        engine::Task<void> opening = gallery ? manager->OpenGalleryPermissionsAlert() : manager->OpenCameraPermissionsAlert();
        // The alert is on top of the stack as soon as the call returns, while its task still waits
        // for the fade.
        auto* dialog = dynamic_cast<AlertDialogView*>(manager->TopView());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->gameObject().name(), "AlertDialogWide");
        EXPECT_EQ(dialog->titleText->text(),
                  gallery ? "EN:alert_gallery_permissions_title" : "EN:alert_camera_permission_title");
        EXPECT_FALSE(opening.IsCompleted());
        RunFades();
        EXPECT_TRUE(opening.IsCompleted()) << "complete once open, not when answered";

        dialog->leftButton->Press();  // not now
        EXPECT_EQ(StackNames(*manager), (std::vector<std::string>{"Base"}));
        // Declining must not open the settings, so the count is still the one the pass began with.
        EXPECT_EQ(settingsOpened, gallery ? 1 : 0);
        // Lets the exit fade finish, so that the next alert opens with no closing one left over.
        RunFades();

        manager->OpenCameraPermissionsAlert();
        RunFades();
        static_cast<AlertDialogView*>(manager->TopView())->rightButton->Press();  // settings
        EXPECT_EQ(StackNames(*manager), (std::vector<std::string>{"Base"}));
        EXPECT_EQ(settingsOpened, gallery ? 2 : 1);
        RunFades();
    }
    EXPECT_EQ(test.log().Count(LogLevel::Error, ""), 0);
}

// The missing template shows up as a faulted task, not as an exception from the call itself;
// Result rethrows it. The stack still holds just Base.
TEST_F(AlertDialogTest, AManagerWithoutADialogTemplateFailsTheOpen) {
    manager->alertDialogTemplate = {};
    engine::Task<AlertDialogView*> opening = manager->OpenAlertDialog(Model("OK", std::nullopt), false);
    ASSERT_TRUE(opening.IsFaulted());
    EXPECT_THROW(opening.Result(), MissingReferenceException);
    EXPECT_EQ(StackNames(*manager), (std::vector<std::string>{"Base"}));
}

}  // namespace
