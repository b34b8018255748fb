/*
 * These tests drive a live InputField the way a player would: clicks, text and key presses are
 * queued, then frames are run so that the event system delivers them. The fixture wires one field
 * to a label and a placeholder and records what its three callbacks report, so a test can compare
 * the text, the visible label and the order of notifications. Focus must come first, as text sent
 * to an unfocused field is dropped. The character rules are also checked directly, without a
 * scene, through a static function.
 */
#include "UiFixture.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace engine::ui {
namespace {

class InputFieldTest : public UiFixture {
protected:
    // Builds the field in the middle of the screen with its label and placeholder as children,
    // then hooks the recorders up last, so that the setup itself leaves the three lists empty.
    InputFieldTest() {
        system = &GameObject::Create("EventSystem").AddComponent<EventSystem>();
        GameObject& canvas = MakeCanvas();
        GameObject& object = MakeElement(canvas, "Email", {300, 50});
        object.AddComponent<Image>();
        field = &object.AddComponent<InputField>();
        label = &MakeElement(object, "Text", {300, 50}).AddComponent<Text>();
        placeholder = &MakeElement(object, "Placeholder", {300, 50}).AddComponent<Text>();
        placeholder->SetText("you@example.com");
        field->SetTextComponent(label);
        field->SetPlaceholder(placeholder);
        field->onValueChanged.Add([this](const std::string& text) { changes.push_back(text); });
        field->onSubmit.Add([this](const std::string& text) { submits.push_back(text); });
        field->onEndEdit.Add([this](const std::string& text) { endEdits.push_back(text); });
    }

    // Clicks the centre of the 800 × 600 screen, where the 300 × 50 field lies. The click takes
    // effect only in the frame that follows, so the helper runs one before returning.
    void Focus() {
        system->InjectClick({400, 300});
        test.RunFrames(1);
    }

    EventSystem* system = nullptr;
    InputField* field = nullptr;
    Text* label = nullptr;
    Text* placeholder = nullptr;
    // What each callback reported, in order of arrival. The lists are not cleared between steps,
    // so expectations hold everything since the test began.
    std::vector<std::string> changes, submits, endEdits;
};

struct EmailCase {
    const char* name;
    std::string typed;
    std::string expected;
};

TEST(InputFieldRules, EmailContentTypeKeepsOnlyAddressCharacters) {
    const EmailCase cases[] = {
        {"plain address", "ann.lee@example.com", "ann.lee@example.com"},
        {"spaces dropped", "ann lee@example.com", "annlee@example.com"},
        {"a second at sign dropped", "a@b@c.com", "a@bc.com"},
        {"no two dots in a row", "a..b@c..com", "a.b@c.com"},
        {"no leading dot", ".ann@x.org", "ann@x.org"},
        {"specials kept", "o'neil+tag_1@x.org", "o'neil+tag_1@x.org"},
        {"non-ASCII and brackets dropped", "j\xC3\xBCrg<en>@x.org", "jrgen@x.org"},
    };
    for (const auto& c : cases) {
        std::string kept;
        for (char ch : c.typed) {
            const auto byte = static_cast<unsigned char>(ch);
            // The loop walks bytes, not characters, so each byte of a multi-byte sequence is
            // passed as a non-ASCII letter. Both bytes of the two-byte letter in "j\xC3\xBCrg" are
            // refused that way and "jrg" remains.
            if (InputField::IsValidCharacter(InputField::ContentType::EmailAddress, kept, byte >= 0x80 ? 0xE9 : byte)) {
                kept += ch;
            }
        }
        EXPECT_EQ(kept, c.expected) << c.name;
    }
    EXPECT_TRUE(InputField::IsValidCharacter(InputField::ContentType::Standard, "", U'\u00E9'));
    EXPECT_FALSE(InputField::IsValidCharacter(InputField::ContentType::Standard, "", U'\n')) << "single line";
}

TEST_F(InputFieldTest, TypingIntoAnEmailFieldFiltersAndStopsAtTheLimit) {
    field->SetContentType(InputField::ContentType::EmailAddress);
    field->SetCharacterLimit(12);
    // A frame is run before focusing so that this text is consumed and dropped; otherwise it could
    // not be told apart from the same text typed below.
    system->InjectText("ann lee");
    test.RunFrames(1);
    EXPECT_EQ(field->text(), "") << "not focused yet";

    Focus();
    EXPECT_TRUE(field->isFocused());
    system->InjectText("ann lee");
    // Filtering comes before counting: "annlee" takes 6 of the 12 places, one "@" is refused
    // without using any, and "@examp" fills the other 6.
    system->InjectText("@@example.com");
    test.RunFrames(1);
    EXPECT_EQ(field->text(), "annlee@examp");
    EXPECT_EQ(label->text(), "annlee@examp");
    EXPECT_FALSE(placeholder->enabled());
    // Both texts arrive in one frame, yet each injected piece gives one notification, not one per
    // character or per frame.
    EXPECT_EQ(changes, (std::vector<std::string>{"annlee", "annlee@examp"}));

    test.PressKey(KeyCode::Backspace);
    test.RunFrames(1);
    EXPECT_EQ(field->text(), "annlee@exam");
}

TEST_F(InputFieldTest, ReturnSubmitsAndEndsTheEditAndAnotherReturnFocusesAgain) {
    Focus();
    // Text and Return are queued for the same frames, and the text is applied first, so the submit
    // already carries "hi".
    system->InjectText("hi");
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    EXPECT_EQ(submits, (std::vector<std::string>{"hi"}));
    EXPECT_EQ(endEdits, (std::vector<std::string>{"hi"}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(system->currentSelectedGameObject(), &field->gameObject()) << "it stays selected";

    // Selection and focus are separate states: the field is still selected here but takes no text
    // until it is focused again.
    system->InjectText("!");
    test.RunFrames(1);
    EXPECT_EQ(field->text(), "hi") << "unfocused fields take no text";

    test.PressKey(KeyCode::KeypadEnter);
    test.RunFrames(2);
    EXPECT_TRUE(field->isFocused()) << "submitting the selection focuses it";
    // The key that gives focus back is not also taken as a submit, so the count stays at one.
    EXPECT_EQ(submits.size(), 1u);
}

// Text typed at the keyboard reaches the field through the engine input; a submit handler that
// clears the field and activates it again keeps the typing in it for another try.
TEST_F(InputFieldTest, KeyboardTextArrivesAndASubmitHandlerCanKeepTheFocus) {
    field->onSubmit.Add([this](const std::string& text) {
        // Only "again" is treated as a failed try, so the later "done" goes through as an ordinary
        // submit and the focus is released.
        if (text == "again") {
            field->SetText("");
            field->ActivateInputField();
        }
    });
    Focus();
    // Two pieces fed before one frame are joined in order.
    test.engine().input().FeedText("aga");
    test.engine().input().FeedText("in");
    test.RunFrames(1);
    EXPECT_EQ(field->text(), "again");
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    EXPECT_EQ(submits, (std::vector<std::string>{"again"}));
    EXPECT_TRUE(field->isFocused()) << "activated again by the handler";
    // The end of the edit is reported after the submit handlers have run, so it carries the text
    // the handler left, which is empty, and not "again".
    EXPECT_EQ(endEdits, (std::vector<std::string>{""})) << "the submitted edit still ends";
    test.engine().input().FeedText("done");
    test.RunFrames(1);
    EXPECT_EQ(field->text(), "done");
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    EXPECT_FALSE(field->isFocused()) << "a plain submit ends the focus";
    EXPECT_EQ(submits, (std::vector<std::string>{"again", "done"}));
}

TEST_F(InputFieldTest, APasswordFieldShowsOneStarPerCharacter) {
    field->SetContentType(InputField::ContentType::Password);
    Focus();
    // Nine bytes but eight characters, since the accented letter takes two bytes. The field keeps
    // the real text; only the label is masked.
    system->InjectText("s\xC3\xA9same 1");
    test.RunFrames(1);
    EXPECT_EQ(field->text(), "s\xC3\xA9same 1");
    EXPECT_EQ(label->text(), "********") << "one star per character, not per byte";
    EXPECT_FALSE(placeholder->enabled());
}

TEST_F(InputFieldTest, AMultiLineFieldKeepsLineBreaksAndReturnAddsOne) {
    field->SetText("a\nb");
    EXPECT_EQ(field->text(), "ab") << "a single-line field drops line breaks";
    // Has to precede the next SetText, because the filter runs when the text is set and would drop
    // the breaks again.
    field->SetMultiLine(true);
    field->SetText("a\r\nb");
    EXPECT_EQ(field->text(), "a\r\nb");
    Focus();
    system->InjectText("c");
    test.PressKey(KeyCode::Return);
    test.RunFrames(2);
    // Typing continues at the end of the existing text. Return adds a single "\n" even though the
    // text already holds a "\r\n".
    EXPECT_EQ(field->text(), "a\r\nbc\n");
    EXPECT_TRUE(submits.empty());
    EXPECT_TRUE(field->isFocused());
}

TEST_F(InputFieldTest, EscapeRestoresTheTextAndLosingTheSelectionEndsTheEdit) {
    // Set before focusing, as Escape goes back to the text the field had when the edit began.
    field->SetText("old");
    Focus();
    system->InjectText("er");
    test.RunFrames(1);
    EXPECT_EQ(field->text(), "older");
    test.PressKey(KeyCode::Escape);
    test.RunFrames(1);
    EXPECT_EQ(field->text(), "old");
    EXPECT_FALSE(field->isFocused());
    // Cancelling still ends the edit, and the callback reports the restored text rather than the
    // discarded "older".
    EXPECT_EQ(endEdits, (std::vector<std::string>{"old"}));
    EXPECT_TRUE(submits.empty());

    Focus();
    system->InjectText("!");
    test.RunFrames(1);
    // The field covers x 250 to 550, so this click misses it and clears the selection. Unlike
    // Escape, that keeps what was typed.
    system->InjectClick({5, 5});
    test.RunFrames(1);
    EXPECT_EQ(endEdits, (std::vector<std::string>{"old", "old!"}));
    EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
}

TEST_F(InputFieldTest, SetTextFiltersNotifiesOnChangeAndShowsThePlaceholderWhenEmpty) {
    EXPECT_TRUE(placeholder->enabled());
    field->SetContentType(InputField::ContentType::EmailAddress);
    field->SetCharacterLimit(5);
    // The space and the second "@" are dropped first; "ab@cd" then fills all five places and ".e"
    // no longer fits.
    field->SetText("a b@c@d.e");
    EXPECT_EQ(field->text(), "ab@cd");
    field->SetText("ab@cd");
    EXPECT_EQ(changes, (std::vector<std::string>{"ab@cd"})) << "an unchanged text is not announced";
    // Skips only the callback: the label and the placeholder are still brought up to date.
    field->SetTextWithoutNotify("");
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(placeholder->enabled());
    EXPECT_EQ(label->text(), "");

    // The byte 0xFF cannot occur in UTF-8, so it is dropped alone and its neighbours stay.
    field->SetText("x\xFFy");
    EXPECT_EQ(field->text(), "xy") << "malformed UTF-8 is dropped";
}

TEST_F(InputFieldTest, ANonInteractableFieldCannotBeFocused) {
    field->SetInteractable(false);
    Focus();
    EXPECT_FALSE(field->isFocused());
    // Interaction is allowed again first, so that the second refusal can only come from the
    // read-only setting.
    field->SetInteractable(true);
    field->SetReadOnly(true);
    Focus();
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
}  // namespace engine::ui
