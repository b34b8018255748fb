/*
 * Drives views through simulated frames and checks fades, cancellation, cached components, tween
 * lookup, keyboard focus, text spacings and the transition spinner. The tests instantiate views
 * from the fixture's templates, act on them directly or through the view manager, then step the
 * engine by a number of frames, 60 to the second. Checks placed right after a call, with no frame
 * in between, pin down what has to happen inside that call. KeyboardViewTest adds a controller,
 * numbered buttons and a record of published selections, so focus can be followed from one stacked
 * view to another.
 */
#include "foundation/views/tests/ViewsFixture.h"

#include "engine/anim/TweenAnimation.h"
#include "engine/anim/TweenManager.h"
#include "engine/anim/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/focus/KeyboardController.h"
#include "foundation/views/SceneTransitionView.h"

namespace {

using engine::GameObject;

TEST_F(ViewsFixture, TheFadesRunFromZeroToOneAndBackOverTwoTenthsOfASecond) {
    View& view = Make({"A"});
    engine::Task<void> enter = view.StartEnterTransition();
    // No frame has run yet, so the enter transition has to set alpha to zero inside the call;
    // otherwise the view could show fully opaque for a frame.
    EXPECT_EQ(view.canvasGroup()->alpha(), 0.0f);
    test.RunFrames(6);  // 0.1 s
    EXPECT_GT(view.canvasGroup()->alpha(), 0.0f);
    EXPECT_LT(view.canvasGroup()->alpha(), 1.0f);
    EXPECT_FALSE(enter.IsCompleted());
    // 6 + 7 = 13 frames is about 0.217 s, one frame more than the 12 that make up 0.2 s, so
    // rounding in the summed frame times can't leave the fade just short of its end.
    test.RunFrames(7);
    EXPECT_TRUE(enter.IsCompleted());
    EXPECT_EQ(view.canvasGroup()->alpha(), 1.0f);

    engine::Task<void> exit = view.StartExitTransition();
    // The exit fade starts from the full alpha and must not jump when it is started.
    EXPECT_EQ(view.canvasGroup()->alpha(), 1.0f);
    test.RunFrames(13);
    EXPECT_TRUE(exit.IsCompleted());
    EXPECT_EQ(view.canvasGroup()->alpha(), 0.0f);
}

TEST_F(ViewsFixture, DestroyingAViewInItsEnterFadeCancelsTheFadeAndTheOpen) {
    View& view = Make({"A"});
    engine::Task<void> open = manager->OpenView(&view, true);
    // Three frames are 0.05 s, a quarter of the fade, so both the tween and the open task are
    // still pending when the object is destroyed.
    test.RunFrames(3);
    engine::Destroy(&view.gameObject());
    test.RunFrames(2);
    EXPECT_TRUE(open.IsCanceled());
    // This counts the tweens of the whole manager, not just the view's, so the check holds only
    // while nothing else in the test starts one.
    EXPECT_EQ(engine::TweenManager::Current().All().size(), 0u) << "nothing left running";
    // The open task is never awaited here; its cancellation must still not be reported as an
    // unobserved failure.
    EXPECT_EQ(test.unobservedFailures(), 0);
}

TEST_F(ViewsFixture, CanvasAndGroupAreCachedAndLookedUpAgainWhenGone) {
    View& view = Make({"A"});
    engine::ui::CanvasGroup* first = view.canvasGroup();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(view.canvasGroup(), first);
    // The immediate form removes the component without a frame, so the next call already has to
    // notice that its cached pointer is stale and find no replacement.
    engine::DestroyImmediate(first);
    EXPECT_EQ(view.canvasGroup(), nullptr);
    auto& second = view.gameObject().AddComponent<engine::ui::CanvasGroup>();
    // No reset call is needed: a lookup that came back empty is tried again the next time.
    EXPECT_EQ(view.canvasGroup(), &second);
    EXPECT_EQ(view.canvas(), view.GetComponent<engine::ui::Canvas>());
}

TEST_F(ViewsFixture, GetTweenByNameMatchesTheIdExactly) {
    View& view = Make({"A"});
    EXPECT_EQ(view.GetTweenByName("pulse"), nullptr) << "no tweens at all";
    auto other = engine::Tweens::Interval(5.0f);
    // Same id but no target, and created first, so a search by id alone could return this one
    // instead of the view's own tween.
    other->SetId("pulse");  // not the view's object
    auto pulse = engine::Tweens::Interval(5.0f);
    pulse->SetId("pulse").SetTarget(&view.gameObject());
    EXPECT_EQ(view.GetTweenByName("pulse"), pulse);
    // Differs only in case, which is enough to miss.
    EXPECT_EQ(view.GetTweenByName("Pulse"), nullptr);
    EXPECT_EQ(view.GetTweenByName("spin"), nullptr);
}

// A view with a keyboard controller and three buttons registered as content 0..2.
class KeyboardViewTest : public ViewsFixture {
protected:
    // Builds a view as Make does, but with a controller that is already there when the creation
    // hooks run. Button names and sort orders share the index, so view "A" gets A0, A1 and A2 with
    // orders 0, 1 and 2, and a recorded "A1" also names the focused object. Watch isn't called, so
    // these views add no visible or hidden entries to the log.
    View& MakeKeyboardView(const ViewRecipe& recipe) {
        engine::GameObject& object = engine::Instantiate(
            Template<TestScreen>(recipe, [](GameObject& root, TestScreen&) { root.AddComponent<KeyboardController>(); }),
            managerObject);
        View& view = *object.GetComponent<View>();
        for (int i = 0; i < 3; ++i) {
            GameObject& button = GameObject::Create(recipe.name + std::to_string(i), &object);
            button.AddComponent<engine::ui::Button>();
            view.RegisterButtonToKeyboardController(&button, i);
        }
        // Subscribed after the buttons are registered, so a selection published during
        // registration isn't recorded. The name is copied because the recipe may be a temporary
        // that is gone when the handler runs.
        view.onKeyboardControlButtonSelected.Subscribe(
            [this, name = recipe.name](const KeyboardControlSelectable& selected) {
                selections.push_back(name + std::to_string(selected.sortOrder));
            });
        views[recipe.name] = &view;
        return view;
    }
    // Selections of all keyboard views in the order they were published, as view name plus sort
    // order.
    std::vector<std::string> selections;
};

TEST_F(KeyboardViewTest, OnlyTheTopViewsControllerIsEnabledAndItsFocusComesBack) {
    View& a = MakeKeyboardView({"A"});
    auto* aKeys = a.GetComponent<KeyboardController>();
    manager->OpenView(&a, false);
    EXPECT_TRUE(aKeys->enabled());
    EXPECT_EQ(selections, (std::vector<std::string>{"A0"})) << "opened: re-selected and re-published by the view";
    test.PressKey(engine::KeyCode::RightArrow);
    test.RunFrames(1);
    EXPECT_EQ(selections.back(), "A1");

    // Made just before it opens, as screens are; its creation sees A's controller enabled.
    View& b = MakeKeyboardView({"B"});
    auto* bKeys = b.GetComponent<KeyboardController>();
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, KeyboardController::kMultipleControllersError), 1);
    // Opening B settles the overlap reported above: A's controller is switched off and B's first
    // button selected before the call returns.
    manager->OpenView(&b, true);
    EXPECT_FALSE(aKeys->enabled()) << "covered inside the open call";
    EXPECT_TRUE(bKeys->enabled());
    EXPECT_EQ(selections.back(), "B0");
    test.PressKey(engine::KeyCode::RightArrow);
    test.RunFrames(1);
    EXPECT_EQ(selections.back(), "B1");
    // A was left on order 1 by its own key press. Had it also handled the second one, it would
    // have moved on to 2.
    EXPECT_EQ(aKeys->selectedSortOrder, 1) << "the covered controller ignores the keys";

    // Closing B gives focus back without a frame, and to A1 rather than A0, so A's controller kept
    // its position while disabled.
    manager->CloseView(&b);
    EXPECT_TRUE(aKeys->enabled());
    EXPECT_EQ(selections.back(), "A1") << "its last focus back";
    EXPECT_EQ(events->currentSelectedGameObject()->name(), "A1");
}

TEST_F(KeyboardViewTest, HeaderButtonsGetOrdersBelowZeroInListOrder) {
    View& view = MakeKeyboardView({"A"});
    auto* keys = view.GetComponent<KeyboardController>();
    std::vector<engine::ui::Selectable*> header;
    for (const char* name : {"Settings", "Store"}) {
        header.push_back(&GameObject::Create(name, &view.gameObject()).AddComponent<engine::ui::Button>());
    }
    // An empty list is accepted and leaves the three content buttons as they were.
    view.RegisterHeaderButtonsToKeyboardController({});
    EXPECT_TRUE(keys->headerSelectables.empty());
    EXPECT_EQ(keys->selectables.size(), 3u);

    view.RegisterHeaderButtonsToKeyboardController(header);
    ASSERT_EQ(keys->headerSelectables.size(), 2u);
    // The order is index minus list size: 0 - 2 = -2 and 1 - 2 = -1. The last header button thus
    // sits directly before content order 0, whatever the length of the list.
    EXPECT_EQ(keys->headerSelectables[0], (KeyboardControlSelectable{header[0], -2}));
    EXPECT_EQ(keys->headerSelectables[1], (KeyboardControlSelectable{header[1], -1}));
    // Headers also join the common list, which is kept sorted: -2 is in front although the content
    // buttons were registered first.
    EXPECT_EQ(keys->selectables.front().sortOrder, -2);

    view.SetSelectedButtonBySortOrder(-1);
    EXPECT_EQ(events->currentSelectedGameObject()->name(), "Store");
    // No button has order 9, so the selection stays where it was.
    view.SetSelectedButtonBySortOrder(9);
    EXPECT_EQ(events->currentSelectedGameObject()->name(), "Store");
}

TEST_F(ViewsFixture, WithoutAKeyboardControllerTheKeyboardOperationsDoNothing) {
    View& view = Make({"A"});
    GameObject& button = GameObject::Create("Button", &view.gameObject());
    auto& selectable = button.AddComponent<engine::ui::Button>();
    // The button does have a selectable, so the missing controller is the sole reason for nothing
    // being registered.
    view.RegisterButtonToKeyboardController(&button, 0);
    view.RegisterHeaderButtonsToKeyboardController({&selectable});
    view.SetSelectedButtonBySortOrder(0);
    view.ReSelectButtonOnViewVisible();
    manager->OpenView(&view, false);
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, ""), 0);
}

TEST_F(KeyboardViewTest, AnObjectWithoutASelectableIsNotRegistered) {
    View& view = MakeKeyboardView({"A"});
    GameObject& plain = GameObject::Create("Plain", &view.gameObject());
    view.RegisterButtonToKeyboardController(&plain, 7);
    // A null object is ignored just like one without a selectable; the count stays at the three
    // buttons made with the view.
    view.RegisterButtonToKeyboardController(nullptr, 8);
    EXPECT_EQ(view.GetComponent<KeyboardController>()->selectables.size(), 3u);
}

TEST_F(ViewsFixture, FontSettingsGoToTheTextsSpacings) {
    View& view = Make({"A"});
    auto& text = GameObject::Create("Label", &view.gameObject()).AddComponent<engine::ui::Text>();
    // Four different values, so two spacings swapped on the way would show up.
    view.UpdateFontSettings(text, {1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_EQ(text.characterSpacing(), 1.0f);
    EXPECT_EQ(text.wordSpacing(), 2.0f);
    EXPECT_EQ(text.lineSpacing(), 3.0f);
    EXPECT_EQ(text.paragraphSpacing(), 4.0f);
}

TEST_F(ViewsFixture, TheParentViewManagerIsTheOneOnTheParentObject) {
    View& view = Make({"A"});
    EXPECT_EQ(view.GetParentViewManager(), manager);
    // Instantiated without a parent, so there is no object to find a manager on.
    GameObject& loose = engine::Instantiate(Template<TestScreen>({"Loose"}));
    EXPECT_EQ(loose.GetComponent<View>()->GetParentViewManager(), nullptr);
}

TEST_F(ViewsFixture, TheTransitionSpinnerRestartsAndRewindsWithItsDelay) {
    GameObject& object = engine::Instantiate(Template<SceneTransitionView>({"Transition"}), managerObject);
    auto& transition = *object.GetComponent<SceneTransitionView>();
    GameObject& spinnerObject = GameObject::Create("Spinner", &object);
    auto& spinner = spinnerObject.AddComponent<engine::TweenAnimation>();
    spinner.delay = 0.5f;
    spinner.SetFactory([](GameObject& owner) {
        return engine::Tweens::LocalRotate(owner.transform(), {0.0f, 0.0f, -360.0f}, 1.0f,
                                           engine::RotateMode::FastBeyond360);
    });
    transition.loadingIndicatorContainer = &spinner;
    transition.HideLoadingIndicator();  // before the tween exists: makes it, paused at its start
    // 60 frames are 1 s, twice the delay, so a tween that was merely waiting out its delay would
    // have advanced by now.
    test.RunFrames(60);
    EXPECT_EQ(spinner.tween()->Elapsed(), 0.0f) << "rewound and paused";

    transition.ShowLoadingIndicator();
    test.RunFrames(24);  // 0.4 s: still in the delay
    EXPECT_EQ(spinner.tween()->Elapsed(), 0.0f);
    // 24 + 12 = 36 frames are 0.6 s since the indicator was shown, 0.1 s past the delay. Together
    // with the zero at 0.4 s this shows that the delay starts afresh with each showing.
    test.RunFrames(12);
    EXPECT_GT(spinner.tween()->Elapsed(), 0.0f);

    transition.HideLoadingIndicator();
    EXPECT_EQ(spinner.tween()->Elapsed(), 0.0f);
    EXPECT_FALSE(spinner.tween()->IsPlaying());
    // A null container must be tolerated; the call after it only has to return.
    transition.loadingIndicatorContainer = nullptr;
    transition.ShowLoadingIndicator();  // without a spinner: nothing
}

}  // namespace
