// The UI showcase scene on the manual clock: the manager's direct push, hero-tile copies growing
// from the tile's place and removed one by one, the two test dialogs and a view without manager.
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/AlertDialogViewModel.h"
#include "tools/showcase/UIShowcaseView.h"
#include "tools/showcase/UIShowcaseViewMaanger.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Fizzmoor::Common {
namespace {

using engine::ui::RectTransform;

class UIShowcaseViewTest : public ::testing::Test {
protected:
    // Loads the built scene and runs one frame so that the manager can start before it is looked
    // up. A failed ASSERT here keeps the test body from running with a null manager or view.
    void SetUp() override {
        test.LoadScene(&UIShowcaseViewMaanger::Build);
        test.RunFrames(1);
        manager = engine::FindObjectOfType<UIShowcaseViewMaanger>();
        ASSERT_NE(manager, nullptr);
        view = manager->uiShowcaseVeiw.get();
        ASSERT_NE(view, nullptr);
    }
    void Click(engine::GameObject& object) { object.GetComponent<engine::ui::Button>()->Press(); }
    // Looks through direct children only and returns null when none is named "Title", so callers
    // check the result before reading a copy's text.
    engine::ui::Text* Title(engine::GameObject& tile) {
        for (engine::Transform* child : tile.transform().children()) {
            if (child->gameObject().name() == "Title") return child->gameObject().GetComponent<engine::ui::Text>();
        }
        return nullptr;
    }
    // Opens a dialog and runs its fade-in.
    AlertDialogView& Open(engine::Task<void> opening) {
        // The task is held by value, so it lives until the dialog is open. The returned reference
        // is whatever openedDialog holds at that moment, which is why tests take a new one after
        // each opening.
        EXPECT_TRUE(test.RunUntil([&] { return opening.IsCompleted(); }));
        opening.Result();
        EXPECT_TRUE(view->openedDialog);
        return *view->openedDialog;
    }

    engine::testing::TestEngine test;
    UIShowcaseViewMaanger* manager = nullptr;
    UIShowcaseView* view = nullptr;
};

TEST_F(UIShowcaseViewTest, TheManagerPushesTheViewWithoutAnOpen) {
    ASSERT_EQ(manager->viewStack.size(), 1u);
    EXPECT_EQ(manager->viewStack.front().get(), view);
    EXPECT_TRUE(view->gameObject().activeInHierarchy());
}

TEST_F(UIShowcaseViewTest, EachClickGrowsACopyFromTheTileAndACopysClickRemovesOnlyIt) {
    engine::GameObject& tile = *view->heroActivityTile;
    const glm::vec3 tileAt = tile.transform().position();
    const engine::ui::Rect parent = RectTransform::Of(view->gameObject()).rect();
    Click(tile);
    test.RunFrames(10);
    Click(tile);
    // No frame runs after the second click, so copies[1] still shows its starting state while
    // copies[0] is 10 frames ahead. The local list also keeps both pointers for comparison after
    // one copy is removed.
    auto copies = view->heroTileCopies();
    ASSERT_EQ(copies.size(), 2u);
    // The second copy starts at the tile's place, as the first did.
    EXPECT_NEAR(copies[1]->transform().position().x, tileAt.x, 1e-3);
    EXPECT_NEAR(copies[1]->transform().position().y, tileAt.y, 1e-3);
    EXPECT_EQ(copies[1]->transform().position().z, 0.0f);
    // Equal minimum and maximum anchors pin the copy to the middle of its parent's left edge, so
    // sizeDelta is its actual size and can be compared with the parent's width and height below.
    EXPECT_EQ(RectTransform::Of(*copies[1]).anchorMin(), glm::vec2(0.0f, 0.5f));
    EXPECT_EQ(RectTransform::Of(*copies[1]).anchorMax(), glm::vec2(0.0f, 0.5f));
    EXPECT_TRUE(test.log().Contains("{\"x\":"));
    const float startWidth = RectTransform::Of(*copies[1]).sizeDelta().x;
    const float midWidth = RectTransform::Of(*copies[0]).sizeDelta().x;
    EXPECT_GT(std::abs(midWidth - startWidth), 1.0f) << "the first copy has been changing for 10 frames";
    EXPECT_GT(std::abs(midWidth - parent.width), 1.0f) << "and is not done yet";

    // The older copy has then run 50 frames and the newer one 40, and both must have reached the
    // same end state.
    test.RunFrames(40);
    for (engine::GameObject* copy : copies) {
        const RectTransform& rect = RectTransform::Of(*copy);
        EXPECT_NEAR(rect.sizeDelta().x, parent.width, 1e-3);
        EXPECT_NEAR(rect.sizeDelta().y, parent.height, 1e-3);
        // The position counts from the left-middle anchor, so half the width and zero height is
        // the parent's centre: a parent 800 wide gives x = 400.
        EXPECT_NEAR(rect.anchoredPosition().x, parent.width * 0.5f, 1e-3);
        EXPECT_NEAR(rect.anchoredPosition().y, 0.0f, 1e-3);
        engine::ui::Text* title = Title(*copy);
        ASSERT_NE(title, nullptr);
        EXPECT_FLOAT_EQ(title->fontSize(), 150.0f);
        EXPECT_NEAR(RectTransform::Of(title->gameObject()).anchoredPosition().y, 300.0f, 1e-3);
        EXPECT_EQ(title->color(), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    }
    EXPECT_EQ(Title(tile)->fontSize(), 40.0f) << "the tile itself does not change";

    Click(*copies[0]);
    test.RunFrames(1);
    ASSERT_EQ(view->heroTileCopies().size(), 1u);
    EXPECT_EQ(view->heroTileCopies().front(), copies[1]);
}

TEST_F(UIShowcaseViewTest, TheAlertDialogShowsItsTextsAndEitherButtonClosesIt) {
    AlertDialogView& dialog = Open(view->OpenTestAlertDialog());
    EXPECT_EQ(dialog.model()->title.Value(), "a");
    EXPECT_EQ(dialog.model()->content.Value(), "b");
    EXPECT_EQ(dialog.inputField->text(), "c");
    EXPECT_EQ(dialog.model()->inputFieldPlaceholderText.Value(), "d");
    // This dialog has no left button text, yet the left tap event must close it too, as the second
    // half of the test checks.
    EXPECT_FALSE(dialog.model()->leftButtonText.Value());
    EXPECT_EQ(manager->viewStack.size(), 2u);
    // Publishing on the model stands in for a button press; the frames that follow give the dialog
    // time to leave the stack, which drops from 2 to 1.
    dialog.model()->onTapRightButton.Publish({});
    test.RunFrames(30);
    EXPECT_EQ(manager->viewStack.size(), 1u);

    AlertDialogView& again = Open(view->OpenTestAlertDialog());
    again.model()->onTapLeftButton.Publish({});
    test.RunFrames(30);
    EXPECT_EQ(manager->viewStack.size(), 1u);
}

TEST_F(UIShowcaseViewTest, TheInputPromptLogsTheTextAsTypedForEitherButton) {
    struct Case {
        bool left;
        const char* typed;
    };
    // The two texts differ so that the line logged in the first pass cannot satisfy the check in
    // the second. Mixed case and punctuation would reveal any change made to the input.
    for (const Case c : {Case{true, "typedBeforeLeft"}, Case{false, "typed.before@right"}}) {
        AlertDialogView& dialog = Open(view->OpenTestInputPromptDialog());
        EXPECT_EQ(dialog.model()->title.Value(), "title");
        EXPECT_EQ(dialog.model()->leftButtonText.Value(), "left");
        EXPECT_EQ(dialog.model()->rightButtonText.Value(), "right");
        EXPECT_EQ(dialog.model()->inputFieldPlaceholderText.Value(), "Enter text ...");
        dialog.inputField->SetText(c.typed);
        (c.left ? dialog.model()->onTapLeftButton : dialog.model()->onTapRightButton).Publish({});
        // Checked before another frame runs, so the text has to be logged while the tap event is
        // being published, not once the dialog has closed.
        EXPECT_TRUE(test.log().Contains(std::string("Input = ") + c.typed)) << c.typed;
        test.RunFrames(30);
        EXPECT_EQ(manager->viewStack.size(), 1u);
    }
}

// The loose view is created outside the manager's stack. Its opening task must still complete
// rather than wait forever, leave openedDialog empty and keep the other view alone on the stack.
TEST_F(UIShowcaseViewTest, AViewWithoutManagerOpensNoDialog) {
    engine::GameObject& loose = engine::SceneManager::Current()->GetActiveScene()->CreateGameObject("LooseView");
    UIShowcaseView& orphan = loose.AddComponent<UIShowcaseView>();
    engine::Task<void> opening = orphan.OpenTestAlertDialog();
    ASSERT_TRUE(test.RunUntil([&] { return opening.IsCompleted(); }));
    opening.Result();
    EXPECT_FALSE(orphan.openedDialog);
    EXPECT_EQ(manager->viewStack.size(), 1u);
}

}  // namespace
}  // namespace Fizzmoor::Common
