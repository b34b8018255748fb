/*
 * Checks the staff password gate from the digest up to real typing. The digest test calls the
 * static helpers on known values; the fixture's panel tests then hand passwords straight to
 * OnSubmitPassword, and the last test sends text and Return through the event system instead. In
 * each panel test the digest and salt are set while the scene is built, a frame is run to start
 * the panel, and a submission is judged by whether the panel is still there a frame later.
 */
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "tools/admin/PasswordProtectView.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

// SHA-256 of "abc" and of no bytes (FIPS 180-4 examples).
constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(PasswordDigestTest, AsciiSha256Hex) {
    EXPECT_EQ(PasswordProtectView::Digest("", "abc"), kAbc);
    EXPECT_EQ(PasswordProtectView::Digest("", ""), kEmpty);
    // The salt goes first: a salted "c" is the digest of "abc".
    EXPECT_EQ(PasswordProtectView::Digest("ab", "c"), kAbc);
    // Characters outside ASCII become "?" before hashing, whatever they were.
    EXPECT_EQ(PasswordProtectView::Digest("", "pä\xF0\x9F\x98\x80"), PasswordProtectView::Digest("", "p??"));
    // The "é" is two bytes in UTF-8 but gives one "?", so the replacement works per character and
    // not per byte.
    EXPECT_EQ(PasswordProtectView::AsciiBytes("é1"), (std::vector<uint8_t>{'?', '1'}));
    // The letter case of the hex digits does not matter, but the length does: neither an empty
    // text nor the first 63 of the 64 digits matches.
    EXPECT_TRUE(PasswordProtectView::Matches(kAbc, "BA7684446E0BCB012D62784FB209533A2F64ABB3F60A81CB822C81F7BB11AE55"));
    EXPECT_FALSE(PasswordProtectView::Matches(kAbc, ""));
    EXPECT_FALSE(PasswordProtectView::Matches(kAbc, std::string(kAbc).substr(0, 63)));
}

// The raw pointers refer to objects that belong to the loaded scene. Once a password is accepted
// the panel and its field are gone, so view and field may then be compared but not followed.
class PasswordProtectViewTest : public ::testing::Test {
protected:
    // A panel with its field over a guarded object, started.
    PasswordProtectView& Panel(const std::string& shasum, const std::string& salt) {
        // The guarded object is created but not assigned to the panel, and no event system or
        // submit handler is set up. Tests using this helper call OnSubmitPassword themselves.
        test.LoadScene([&](engine::Scene& scene) {
            guarded = &scene.CreateGameObject("Content");
            engine::GameObject& panel = scene.CreateGameObject("PasswordPanel");
            engine::ui::RectTransform::Of(panel);
            view = &panel.AddComponent<PasswordProtectView>();
            engine::GameObject& fieldObject = engine::GameObject::Create("Password", &panel);
            engine::ui::RectTransform::Of(fieldObject);
            field = &fieldObject.AddComponent<engine::ui::InputField>();
            view->passwordField = field;
            view->shasum = shasum;
            view->salt = salt;
        });
        test.RunFrames(1);
        return *view;
    }
    // This is not a plain query: it advances the engine by a frame before looking, so that a
    // removal begun by the submission can take effect.
    bool PanelGone() {
        test.RunFrames(1);
        return engine::FindObjectOfType<PasswordProtectView>(true) == nullptr;
    }

    engine::testing::TestEngine test;
    engine::GameObject* guarded = nullptr;
    PasswordProtectView* view = nullptr;
    engine::ui::InputField* field = nullptr;
};

TEST_F(PasswordProtectViewTest, WrongClearsAndRefocusesRightUnlocks) {
    PasswordProtectView& panel = Panel(PasswordProtectView::Digest("s4lt", "open sesame"), "s4lt");
    // The panel judges the text passed to OnSubmitPassword; the field is filled separately so that
    // there is something to clear.
    field->SetText("guess");
    panel.OnSubmitPassword("guess");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->isFocused());
    EXPECT_FALSE(PanelGone());
    // Without the salt the same password's plain digest does not match.
    panel.OnSubmitPassword("s4ltopen sesame");
    // The panel puts its own salt in front of what is submitted, so typing the salt as well makes
    // it count twice.
    EXPECT_TRUE(PanelGone() == false);
    panel.OnSubmitPassword("open sesame");
    EXPECT_TRUE(PanelGone());
    EXPECT_NE(engine::FindObjectOfType<engine::ui::InputField>(true), field) << "the field goes with the panel";
    EXPECT_TRUE(guarded->activeSelf());
}

TEST_F(PasswordProtectViewTest, EmptyAndUnsetDigests) {
    struct Case {
        const char* name;
        std::string shasum;
        std::string submitted;
        bool unlocks;
    };
    const std::vector<Case> cases = {
        {"empty password, its digest", kEmpty, "", true},
        {"empty password, another digest", kAbc, "", false},
        {"upper-case digest", "BA7684446E0BCB012D62784FB209533A2F64ABB3F60A81CB822C81F7BB11AE55", "abc", true},
        {"no digest anywhere", "", "", false},
    };
    // Each case loads its scene anew. The second case leaves its panel locked, and the third can
    // find no panel only if loading has dropped that earlier one.
    for (const Case& c : cases) {
        PasswordProtectView& panel = Panel(c.shasum, "");
        panel.OnSubmitPassword(c.submitted);
        EXPECT_EQ(PanelGone(), c.unlocks) << c.name;
    }
}

// A submission as the staff make it: text typed and Return through the event system. The guarded
// content stays inactive until the right password; a wrong one is logged without what was typed
// and typing goes on in the emptied field.
TEST_F(PasswordProtectViewTest, TypedPasswordsLogNothingTypedAndOnlyTheRightOneOpensTheContent) {
    // Builds its own scene because this test needs what Panel leaves out: an event system, the
    // guarded content and the handler that passes a submitted text to the panel.
    engine::ui::EventSystem* events = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
        guarded = &scene.CreateGameObject("Content");
        engine::GameObject& panel = scene.CreateGameObject("PasswordPanel");
        engine::ui::RectTransform::Of(panel);
        view = &panel.AddComponent<PasswordProtectView>();
        engine::GameObject& fieldObject = engine::GameObject::Create("Password", &panel);
        engine::ui::RectTransform::Of(fieldObject);
        field = &fieldObject.AddComponent<engine::ui::InputField>();
        view->passwordField = field;
        view->guardedContent = guarded;
        view->shasum = PasswordProtectView::Digest("pepper", "open sesame");
        view->salt = "pepper";
        // The handler lives on the field and the right password removes the panel, so it holds a
        // Ref and checks it before each call instead of keeping a plain pointer.
        engine::Ref<PasswordProtectView> weak(view);
        field->onSubmit.Add([weak](const std::string& text) {
            if (PasswordProtectView* lock = weak.get()) lock->OnSubmitPassword(text);
        });
    });
    test.RunFrames(1);
    EXPECT_FALSE(guarded->activeSelf()) << "locked from the start";
    EXPECT_EQ(events->currentSelectedGameObject(), &field->gameObject());
    EXPECT_TRUE(field->isFocused()) << "typing goes to the field from the start";
    // The frame between the text and Return lets the field take the text in before the key submits
    // it.
    auto submit = [&](const std::string& text) {
        test.engine().input().FeedText(text);
        test.RunFrames(1);
        test.PressKey(engine::KeyCode::Return);
        test.RunFrames(2);
    };
    // The second round shows that the field still takes input after being cleared. The log count
    // adds up over the test, so it equals the attempt number when each wrong password logs one
    // warning.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        submit("wrong horse");
        EXPECT_EQ(field->text(), "");
        EXPECT_TRUE(field->isFocused()) << "another try goes on in the field";
        EXPECT_FALSE(guarded->activeSelf());
        EXPECT_FALSE(PanelGone());
        EXPECT_EQ(test.log().Count(engine::LogLevel::Warning, PasswordProtectView::kWrongPasswordLog), attempt);
    }
    // This also depends on the clearing: text left over from the last attempt would stand in front
    // of the password and make it wrong.
    submit("open sesame");
    EXPECT_TRUE(PanelGone());
    EXPECT_TRUE(guarded->activeSelf());
    EXPECT_EQ(test.log().Count(PasswordProtectView::kUnlockedLog), 1);
    // Both the refused and the accepted password are searched for in the log of the whole test,
    // after the unlocking.
    EXPECT_EQ(test.log().Count("wrong horse"), 0) << "nothing typed is logged";
    EXPECT_EQ(test.log().Count("open sesame"), 0);
}

}  // namespace
}  // namespace Fizzmoor::Common
