/*
 * Tests how the view manager keeps its stack: which views are active, which messages go out and in
 * what order, how views sort, and how child managers, templates, the back key and the prompt rules
 * behave. Much of it is table driven, with one test body playing rows of views, operations and
 * expected results. State is often checked twice, right after a call and again after the fades,
 * because the stack and visibility change at once while a closed view goes away later. The
 * fixture's log holds the messages of watched views and managers and is separate from the engine
 * log in test.log().
 */
#include "foundation/views/tests/ViewsFixture.h"

#include "foundation/util/GameDataStore.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/SceneTransitionView.h"
#include "platform/devicestatus/FakeDeviceStatus.h"

#include <memory>
#include <set>
#include <sstream>

namespace {

using engine::LogLevel;

// One row of the stack table: views made first, a setup run before the log is cleared, the
// operations under test, and what must hold right after them (before any frame) and once every
// fade is over.
struct StackCase {
    std::string name;
    // Made in this order but not opened; the operations find them by name.
    std::vector<ViewRecipe> views;
    // Its fades run to the end before the operations start, so a row can begin from a settled
    // stack.
    std::vector<std::string> setup;
    std::vector<std::string> ops;
    // Names from the bottom of the stack to the top.
    std::vector<std::string> stack;
    std::set<std::string> inactive;       // right after the operations
    std::vector<std::string> log;         // during the operations, in order
    std::string error;                    // an error line that must appear ("" none at all)
    std::set<std::string> destroyed;      // once the fades are over
    std::set<std::string> keptInactive;   // once the fades are over: alive but deactivated
};

// Turns the operation strings of a row into manager calls, so that a new case needs only a new
// row.
class ViewStackTest : public ViewsFixture, public ::testing::WithParamInterface<StackCase> {
protected:
    // "open A", "openNow A" (no fade), "close A", "closeNow A", "closeAll", "popToRootNow", "closeAbove A".
    void Run(const std::string& op) {
        std::istringstream words(op);
        std::string verb, target;
        words >> verb >> target;
        // Looked up anew for each operation, since an earlier one may have destroyed the view.
        // closeAll and popToRootNow name no target and do not use the result.
        View* view = ViewNamed(target);
        if (verb == "open") tasks.push_back(manager->OpenView(view, true));
        else if (verb == "openNow") tasks.push_back(manager->OpenView(view, false));
        else if (verb == "close") tasks.push_back(manager->CloseView(view));
        else if (verb == "closeNow") tasks.push_back(manager->CloseView(view, false));
        else if (verb == "closeAll") tasks.push_back(manager->CloseAllViews(true));
        else if (verb == "popToRootNow") tasks.push_back(manager->PopToRootView(false));
        else if (verb == "closeAbove") tasks.push_back(manager->CloseViewsAbove(view, true));
        else FAIL() << "unknown operation " << op;
    }
    // Holds the tasks of the setup and of the operations, so that the test can check at the end
    // that each completed without a fault.
    std::vector<engine::Task<void>> tasks;
};

// Plays a row in two halves: the first set of checks runs before any frame and sees what the calls
// did themselves, the second runs after the fades and sees which views were destroyed or
// deactivated.
TEST_P(ViewStackTest, StackActivityAndVisibility) {
    const StackCase& c = GetParam();
    for (const ViewRecipe& recipe : c.views) Make(recipe);
    for (const std::string& op : c.setup) Run(op);
    RunFades();
    // Both logs are emptied, so the messages and errors of the setup do not count.
    log.clear();
    test.log().Clear();

    for (const std::string& op : c.ops) Run(op);

    EXPECT_EQ(StackNames(*manager), c.stack);
    std::set<std::string> inactive;
    for (const ViewRecipe& recipe : c.views) {
        // The pointer is used unchecked because views closed by the operations still exist until
        // frames run. A row must therefore not let its setup destroy a view.
        if (!ViewNamed(recipe.name)->gameObject().activeSelf()) inactive.insert(recipe.name);
    }
    EXPECT_EQ(inactive, c.inactive);
    EXPECT_EQ(log, c.log);
    if (c.error.empty()) {
        EXPECT_EQ(test.log().Count(LogLevel::Error, ""), 0);
    } else {
        EXPECT_EQ(test.log().Count(LogLevel::Error, c.error), 1) << c.error;
    }

    RunFades();
    for (const ViewRecipe& recipe : c.views) {
        View* view = ViewNamed(recipe.name);
        // Checked in both directions: a listed view must be gone, and one that is not listed must
        // still be alive.
        EXPECT_EQ(view == nullptr, c.destroyed.count(recipe.name) == 1) << recipe.name << " destroyed";
        if (view) {
            EXPECT_EQ(!view->gameObject().activeSelf(), c.keptInactive.count(recipe.name) == 1) << recipe.name << " inactive";
        }
    }
    // This holds for refused closes too: closing a view that is not on top, or with the stack
    // empty, logs an error, yet its task completes normally.
    for (const auto& task : tasks) EXPECT_TRUE(task.IsCompleted() && !task.IsFaulted());
    EXPECT_EQ(test.unobservedFailures(), 0);
}

// After the name, a recipe says whether the view deactivates those below it, whether it is a hero
// layer, whether it is destroyed when closed, and which sorting order its template has. Left out,
// they give a plain view that is destroyed on closing.
const ViewRecipe A{"A"}, B{"B"}, C{"C"}, X{"X"};
const ViewRecipe AFlag{"A", true}, BFlag{"B", true}, CFlag{"C", true};
const ViewRecipe H{"H", false, true};
const ViewRecipe AKept{"A", false, false, false};
// Both messages begin with the class of the view, which is TestScreen for the views these rows try
// to close.
const std::string kNotOnTop = "TestScreen cannot be closed because it is not on top of stack";
const std::string kEmpty = "TestScreen cannot be closed because view stack is empty";

// With X, flagged A, B and flagged C, opening C deactivates B and A, and X is already inactive
// because of A. Closing C reactivates B and A but stops there, as A still covers X. Only the top
// view gets a visibility message, however many change activity. Emptying the stack publishes "all
// closed" twice, closeAll three times. A hero layer goes with the screen directly above it only
// when that screen closes: with H, A and B, closing B leaves H and A. closeAbove publishes nothing
// and leaves A inactive.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewStackTest,
    ::testing::Values(
        StackCase{"OpenWithDisableHidesTheViewBelow", {A, BFlag}, {}, {"open A", "open B"}, {"A", "B"}, {"A"},
                  {"A visible", "A hidden", "B visible"}, "", {}, {"A"}},
        StackCase{"OpenWithoutDisableKeepsTheViewBelow", {A, B}, {}, {"open A", "open B"}, {"A", "B"}, {},
                  {"A visible", "A hidden", "B visible"}, "", {}, {}},
        StackCase{"CloseUncoversAtOnceWhileTheClosedViewFades", {A, BFlag}, {"open A", "open B"}, {"close B"}, {"A"}, {},
                  {"A visible"}, "", {"B"}, {}},
        StackCase{"DisableStopsAtTheFirstFlaggedView", {X, AFlag, B, CFlag}, {"open X", "open A", "open B"}, {"open C"},
                  {"X", "A", "B", "C"}, {"X", "A", "B"}, {"B hidden", "C visible"}, "", {}, {"X", "A", "B"}},
        StackCase{"CloseReactivatesDownToTheFirstFlaggedView", {X, AFlag, B, CFlag}, {"open X", "open A", "open B", "open C"},
                  {"close C"}, {"X", "A", "B"}, {"X"}, {"B visible"}, "", {"C"}, {"X"}},
        StackCase{"CloseNotOnTopLogsAndChangesNothing", {A, B}, {"open A", "open B"}, {"close A"}, {"A", "B"}, {}, {},
                  kNotOnTop, {}, {}},
        StackCase{"CloseOnAnEmptyStackLogs", {A}, {}, {"close A"}, {}, {}, {}, kEmpty, {}, {}},
        StackCase{"AHeroLayerLeavesWithTheScreenAbove", {H, A}, {"open H", "open A"}, {"close A"}, {}, {},
                  {"H visible", "all closed", "all closed"}, "", {"H", "A"}, {}},
        StackCase{"AHeroLayerAloneIsClosedAlone", {H}, {"open H"}, {"close H"}, {}, {}, {"all closed", "all closed"}, "",
                  {"H"}, {}},
        StackCase{"AHeroLayerNotDirectlyBelowStays", {H, A, B}, {"open H", "open A", "open B"}, {"close B"}, {"H", "A"},
                  {}, {"A visible"}, "", {"B"}, {}},
        StackCase{"ClosingTheLastViewPublishesAllClosedTwice", {A}, {"open A"}, {"close A"}, {}, {},
                  {"all closed", "all closed"}, "", {"A"}, {}},
        StackCase{"CloseAllPublishesAllClosedThreeTimes", {A, B, C}, {"open A", "open B", "open C"}, {"closeAll"}, {}, {},
                  {"B visible", "A visible", "all closed", "all closed", "all closed"}, "", {"A", "B", "C"}, {}},
        StackCase{"PopToRootWithoutFadesLeavesTheBottom", {A, B, C}, {"open A", "open B", "open C"}, {"popToRootNow"},
                  {"A"}, {}, {"B visible", "A visible"}, "", {"B", "C"}, {}},
        StackCase{"CloseViewsAbovePublishesNothing", {A, BFlag, C}, {"open A", "open B", "open C"}, {"closeAbove A"},
                  {"A"}, {"A"}, {}, "", {"B", "C"}, {"A"}},
        StackCase{"CloseViewsAboveTheTopClosesNothing", {A, B}, {"open A", "open B"}, {"closeAbove B"}, {"A", "B"}, {},
                  {}, "", {}, {}},
        StackCase{"AKeptViewIsDeactivatedAfterItsFade", {AKept}, {"open A"}, {"close A"}, {}, {},
                  {"all closed", "all closed"}, "", {}, {"A"}},
        StackCase{"AKeptViewOpensAgain", {AKept}, {"open A", "close A"}, {"open A"}, {"A"}, {}, {"A visible"}, "", {}, {}}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; });

// Pins the order inside OpenView: the view below is deactivated, then the new view is announced as
// visible, then its alpha drops to 0 for the fade. No frame runs until RunFades, so everything
// checked before it happened inside the calls.
TEST_F(ViewsFixture, VisibilityChangesInsideTheOpenAndCloseCallsBeforeAnyFade) {
    View& a = Make({"A"});
    View& b = Make({"B", true});
    manager->OpenView(&a, false);
    // Both start at values that the checks reject, so the test also fails if the message does not
    // arrive.
    bool aActiveWhenBVisible = true;
    float bAlphaWhenVisible = -1.0f;
    // Reads the state from inside the message, the only place where the middle of OpenView can be
    // seen.
    b.onViewVisible.Subscribe([&](const EmptyMessage&) {
        aActiveWhenBVisible = a.gameObject().activeSelf();
        bAlphaWhenVisible = b.canvasGroup()->alpha();
    });
    engine::Task<void> open = manager->OpenView(&b, true);
    EXPECT_FALSE(open.IsCompleted()) << "the fade is still to run";
    EXPECT_FALSE(aActiveWhenBVisible);
    EXPECT_EQ(bAlphaWhenVisible, 1.0f) << "visible before the fade set its start alpha";
    EXPECT_EQ(b.canvasGroup()->alpha(), 0.0f);

    // An open and a close differ here: the open's task waits for its fade, while this one is
    // complete on return although B is still active and fading.
    engine::Task<void> close = manager->CloseView(&b);
    EXPECT_TRUE(close.IsCompleted()) << "a close does not wait for the exit fade";
    EXPECT_TRUE(a.gameObject().activeSelf());
    EXPECT_EQ(log.back(), "A visible");
    EXPECT_TRUE(b.gameObject().activeSelf()) << "still fading out";
    RunFades();
    EXPECT_FALSE(ViewNamed("B"));
}

struct SortingCase {
    std::string name;
    // Given to the manager before the first view is opened.
    int baseSortingOrder;
    std::vector<int> templateOrders;  // one view each, opened in order
    std::vector<int> expected;
};

class SortingOrderTest : public ViewsFixture, public ::testing::WithParamInterface<SortingCase> {};

// The views stay open, so each one after the first is placed relative to the one opened before it.
// Opening without a fade has already set the order when the call returns.
TEST_P(SortingOrderTest, EachViewSortsAboveTheOneBelow) {
    const SortingCase& c = GetParam();
    manager->baseSortingOrder = c.baseSortingOrder;
    std::vector<int> orders;
    for (size_t i = 0; i < c.templateOrders.size(); ++i) {
        View& view = Make({"V" + std::to_string(i), false, false, true, c.templateOrders[i]});
        manager->OpenView(&view, false);
        orders.push_back(view.canvas()->sortingOrder());
    }
    EXPECT_EQ(orders, c.expected);
}

// Only the first view uses its template order, added to the base: 5 + 2 = 7. Those above take the
// top's order plus one, so templates of 40 and -3 still give 8 and 9. With a base of 0 the first
// view keeps its 3.
INSTANTIATE_TEST_SUITE_P(Cases, SortingOrderTest,
                         ::testing::Values(SortingCase{"BaseAddsToTheFirstView", 5, {2}, {7}},
                                           SortingCase{"LaterViewsAreTopPlusOne", 5, {2, 40, -3}, {7, 8, 9}},
                                           SortingCase{"ZeroBaseKeepsTheTemplateOrder", 0, {3, 0}, {3, 4}}),
                         [](const ::testing::TestParamInfo<SortingCase>& info) { return info.param.name; });

// The base is added to the order the canvas has at that moment, not to the template's. A kept view
// carries its last order along, so 2 becomes 7, then 12, then 17.
TEST_F(ViewsFixture, AKeptViewReopenedOnAnEmptyStackGetsTheBaseAddedAgain) {
    manager->baseSortingOrder = 5;
    View& view = Make({"A", false, false, false, 2});
    std::vector<int> orders;
    for (int i = 0; i < 3; ++i) {
        manager->OpenView(&view, false);
        orders.push_back(view.canvas()->sortingOrder());
        manager->CloseView(&view, false);
        // A frame between the rounds lets the close finish before the same view is opened again.
        test.RunFrames(1);
    }
    EXPECT_EQ(orders, (std::vector<int>{7, 12, 17}));
}

// The selection is put on an object outside the opened view, and opening must clear it, so that
// input no longer goes to what was selected before.
TEST_F(ViewsFixture, OpeningClearsTheEventSelection) {
    View& a = Make({"A"});
    events->SetSelectedGameObject(managerObject);
    manager->OpenView(&a, false);
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

// B exists but was not opened. Unlike closing a view that is not on top, which logs, this faults
// the task, and the check comes before anything is closed.
TEST_F(ViewsFixture, CloseViewsAboveATargetNotOnTheStackFailsAndChangesNothing) {
    View& a = Make({"A"});
    View& b = Make({"B"});
    manager->OpenView(&a, false);
    engine::Task<void> close = manager->CloseViewsAbove(&b, true);
    ASSERT_TRUE(close.IsFaulted());
    EXPECT_THROW(close.Result(), std::invalid_argument);
    EXPECT_EQ(StackNames(*manager), (std::vector<std::string>{"A"}));
}

struct BackKeyCase {
    std::string name;
    // False leaves the stack empty, although both views exist.
    bool openView;
    // The top screen's answer when it is asked whether the back key may close it.
    bool allowBack;
    std::vector<std::string> stack;
    // How often the top screen is asked, whatever it answers.
    int backPresses;
};

class BackKeyTest : public ViewsFixture, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKeyTest, EscapeClosesTheTopViewOnlyWhenItAgrees) {
    const BackKeyCase& c = GetParam();
    View& bottom = Make({"Bottom"});
    // The cast relies on Make building a TestScreen for a recipe without the hero flag.
    auto& top = static_cast<TestScreen&>(Make({"Top"}));
    top.allowBack = c.allowBack;
    if (c.openView) {
        manager->OpenView(&bottom, false);
        manager->OpenView(&top, false);
    }
    test.PressKey(engine::KeyCode::Escape);
    // The manager reacts to the key while a frame runs, not when it is pressed.
    test.RunFrames(1);
    EXPECT_EQ(StackNames(*manager), c.stack);
    EXPECT_EQ(top.backPresses, c.backPresses);
    // One press reaches one view: the screen uncovered by the close must not be asked in the same
    // frame.
    EXPECT_EQ(static_cast<TestScreen&>(bottom).backPresses, 0);
    EXPECT_EQ(test.log().Count(LogLevel::Error, ""), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackKeyTest,
    ::testing::Values(BackKeyCase{"AgreeingTopViewCloses", true, true, {"Bottom"}, 1},
                      BackKeyCase{"VetoLeavesTheStack", true, false, {"Bottom", "Top"}, 1},
                      BackKeyCase{"EmptyStackIgnoresTheKey", false, true, {}, 0}),
    [](const ::testing::TestParamInfo<BackKeyCase>& info) { return info.param.name; });

// Uses View itself, not TestScreen, so the answer comes from the base class. It refuses, so a
// screen has to opt in to being closed by the back key. Three presses show that the refusal does
// not wear off.
TEST_F(ViewsFixture, AScreenThatKeepsTheBaseAnswerIsNeverClosedByTheBackKey) {
    engine::GameObject& object = engine::Instantiate(Template<View>({"Plain"}), managerObject);
    manager->OpenView(object.GetComponent<View>(), false);
    for (int i = 0; i < 3; ++i) {
        test.PressKey(engine::KeyCode::Escape);
        test.RunFrames(1);
    }
    EXPECT_EQ(StackNames(*manager), (std::vector<std::string>{"Plain"}));
}

// A manager of another scene flow, opened as a child of the fixture's manager.
class ChildManager : public ViewManager {};

// Follows a child manager from opening to the end of its parent. The parent treats the child like
// a view on top of its own: its top view is told that it is hidden, and told that it is visible
// again when the child's stack empties.
TEST_F(ViewsFixture, AChildManagerSortsAboveItsParentAndHandsVisibilityBack) {
    View& a = Make({"A", false, false, true, 3});
    manager->OpenView(&a, false);
    events->SetSelectedGameObject(managerObject);
    log.clear();

    ChildManager* child = manager->OpenViewManager<ChildManager>({"Child", [](engine::GameObject& root) {
                                                                       root.AddComponent<ChildManager>();
                                                                   }});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->gameObject().parent(), nullptr) << "a root object of its own";
    EXPECT_EQ(child->presenter.get(), manager);
    EXPECT_EQ(child->eventSystem.get(), events);
    EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
    // A sorts at 3, so the child's base is one more, 4. Its first view has a template order of 1
    // and ends up at 4 + 1 = 5.
    EXPECT_EQ(child->baseSortingOrder, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"A hidden"}));
    EXPECT_TRUE(a.gameObject().activeSelf()) << "the parent changes no activity for its child";

    // Watched only now, after OpenViewManager has made the parent's own subscription. This decides
    // the order of the messages expected below.
    WatchManager(*child, "child all closed");
    engine::GameObject& childViewObject = engine::Instantiate(Template<TestScreen>({"ChildView", false, false, true, 1}),
                                                              &child->gameObject());
    View& childView = *childViewObject.GetComponent<View>();
    Watch(childView, "ChildView");
    child->OpenView(&childView, false);
    EXPECT_EQ(childView.canvas()->sortingOrder(), 5);

    // Closing the child's only view publishes "all closed" twice, and each message first reaches
    // the parent, then the watcher, which gives the four entries.
    log.clear();
    child->CloseView(&childView, false);
    EXPECT_EQ(log, (std::vector<std::string>{"A visible", "child all closed", "A visible", "child all closed"}))
        << "every message of the child's emptied stack makes the parent's top visible again (the parent subscribed first)";
    EXPECT_TRUE(child->IsAlive()) << "the caller owns the child";

    // The parent's subscription ends with the parent.
    engine::DestroyImmediate(managerObject);
    // Empties the child's stack once more with the parent gone. The messages must no longer reach
    // the destroyed manager.
    engine::GameObject& again = engine::Instantiate(Template<TestScreen>({"Again"}), &child->gameObject());
    child->OpenView(again.GetComponent<View>(), false);
    child->CloseView(again.GetComponent<View>(), false);
    EXPECT_EQ(test.unobservedFailures(), 0);
}

// A child takes its base order from the parent's top view, so one must be open. The call throws
// directly, not through a task, and the search afterwards shows that no child was left behind.
TEST_F(ViewsFixture, OpeningAChildManagerWithNoViewOpenFailsBeforeMakingIt) {
    EXPECT_THROW(manager->OpenViewManager<ChildManager>({"Child", [](engine::GameObject& root) {
                                                             root.AddComponent<ChildManager>();
                                                         }}),
                 std::logic_error);
    EXPECT_EQ(test.scenes().FindFirst<ChildManager>(true), nullptr);
}

// Of several matches the lowest on the stack is returned: First and Second are both TestScreens,
// and First wins although Second is on top. Callers that want the topmost view need TopView.
TEST_F(ViewsFixture, FindTopViewOfTypeReturnsTheOneNearestTheBottom) {
    View& first = Make({"First"});
    View& hero = Make({"Hero", false, true});
    View& second = Make({"Second"});
    // The views are made but not yet open, and only views on the stack are found.
    EXPECT_EQ(manager->FindTopViewOfType<TestScreen>(), nullptr);
    for (View* view : {&first, &hero, &second}) manager->OpenView(view, false);
    EXPECT_EQ(manager->FindTopViewOfType<TestScreen>(), &first);
    EXPECT_EQ(manager->FindTopViewOfType<HeroView>(), &hero);
    EXPECT_EQ(manager->FindTopViewOfType<SceneTransitionView>(), nullptr);
}

// No frame runs between the two calls, so the second has to notice the first view while it is
// still opening. Counting the objects shows as well that no spare copy was instantiated.
TEST_F(ViewsFixture, PushingTheTransitionViewTwiceOpensOne) {
    engine::Prefab transition = Template<SceneTransitionView>({"Transition"});
    manager->PushGamePlayTransitionView(transition);
    manager->PushGamePlayTransitionView(transition);
    EXPECT_EQ(StackNames(*manager), (std::vector<std::string>{"Transition"}));
    EXPECT_EQ(test.scenes().FindAll<SceneTransitionView>(true).size(), 1u);
}

// The layer is instantiated under the manager and is on the stack when the call returns; the task
// hands it over only at full alpha. Code that needs it earlier can use TopView.
TEST_F(ViewsFixture, AHeroLayerCompletesOnceFadedIn) {
    manager->heroLayerTemplate = Template<HeroView>({"Hero"});
    engine::Task<View*> adding = manager->AddHeroLayer();
    EXPECT_FALSE(adding.IsCompleted());
    ASSERT_EQ(StackNames(*manager), (std::vector<std::string>{"Hero"}));
    EXPECT_EQ(manager->TopView()->gameObject().parent(), managerObject);
    RunFades();
    ASSERT_TRUE(adding.IsCompleted());
    EXPECT_EQ(adding.Result(), manager->TopView());
    EXPECT_EQ(adding.Result()->canvasGroup()->alpha(), 1.0f);
}

// Three frames put the fade under way before the manager goes. The waiting task must end as
// canceled instead of staying open, and the frames afterwards show that the cancellation is not
// counted as an unobserved failure.
TEST_F(ViewsFixture, DestroyingTheManagerCancelsTheAwaitedFade) {
    View& a = Make({"A"});
    engine::Task<void> open = manager->OpenView(&a, true);
    test.RunFrames(3);
    engine::DestroyImmediate(managerObject);
    EXPECT_TRUE(open.IsCanceled());
    test.RunFrames(3);
    EXPECT_EQ(test.unobservedFailures(), 0);
}

// A scene manager subclass with template fields of its own, in declaration order.
class TemplatedManager : public ViewManager {
public:
    // Stays without a name or a builder, so the lookup has to pass over it although it is declared
    // first.
    engine::Prefab emptyHero;
    // The builders do nothing, as the test compares only names and instantiates neither.
    engine::Prefab firstHero{"FirstHero", [](engine::GameObject&) {}};
    engine::Prefab secondHero{"SecondHero", [](engine::GameObject&) {}};

    // Replaces the inherited list instead of adding to it, so the base class's fields are not
    // searched here. The entries point at the members, so a template assigned later is found too,
    // and their order decides which one wins.
    std::vector<TemplateField> TemplateFields() const override {
        return {{typeid(HeroView), &emptyHero}, {typeid(HeroView), &firstHero}, {typeid(HeroView), &secondHero}};
    }
};

// Needs no views or events and therefore uses a bare engine in place of the fixture. Two managers
// are compared: one with its own template list, one with the inherited list.
TEST(ViewManagerTemplateTest, TheFirstDeclaredNonEmptyTemplateOfTheTypeWins) {
    engine::testing::TestEngine test;
    TemplatedManager* templated = nullptr;
    ViewManager* plain = nullptr;
    test.LoadScene([&](engine::Scene& scene) {
        templated = &scene.CreateGameObject("Templated").AddComponent<TemplatedManager>();
        plain = &scene.CreateGameObject("Plain").AddComponent<ViewManager>();
    });
    templated->heroLayerTemplate = {"Inherited", [](engine::GameObject&) {}};
    EXPECT_EQ(templated->GetTemplate<HeroView>().name, "FirstHero") << "inherited fields are not looked at";
    // Caught by hand because the message matters too: it has to name the type whose template is
    // missing.
    try {
        templated->GetTemplate<SceneTransitionView>();
        FAIL() << "no transition template";
    } catch (const MissingReferenceException& error) {
        EXPECT_NE(std::string(error.what()).find("SceneTransitionView"), std::string::npos) << error.what();
    }
    plain->alertDialogTemplateWide = {"Wide", [](engine::GameObject&) {}};
    EXPECT_EQ(plain->GetTemplate<AlertDialogView>().name, "Wide") << "the empty normal template is passed over";
    // The plain manager does search heroLayerTemplate, but nothing was assigned to it, and an
    // empty template counts as missing.
    EXPECT_THROW(plain->GetTemplate<HeroView>(), MissingReferenceException);
}

struct OfflineCase {
    std::string name;
    platform::NetworkReachability network;
    // Whether the caller cannot go on without a connection.
    bool requireOnline;
    // Whether the warning was already given, as stored in GameDataStore.
    bool shown;
    bool expected;
};

class OfflinePromptTest : public ::testing::TestWithParam<OfflineCase> {};

// The rule reads the connection and the stored flag from global state, so both are set before the
// call and put back afterwards; otherwise they would leak into later tests.
TEST_P(OfflinePromptTest, OfflinePromptRule) {
    const OfflineCase& c = GetParam();
    auto device = std::make_shared<platform::FakeDeviceStatus>();
    device->network = c.network;
    platform::IDeviceStatus::SetCurrent(device);
    GameDataStore::showedOfflineWarningPrompt = c.shown;
    EXPECT_EQ(ViewManager::ShouldShowOfflineWarningPrompt(c.requireOnline), c.expected);
    GameDataStore::showedOfflineWarningPrompt = false;
    platform::IDeviceStatus::SetCurrent(nullptr);
}

using Net = platform::NetworkReachability;
// The rows amount to this: warn when the network is not reachable and either a connection is
// required or the warning was not shown yet. A required connection warns again even after it was
// shown; an optional one does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, OfflinePromptTest,
    ::testing::Values(OfflineCase{"OnlineNeverWarnsWifi", Net::ReachableViaLocalAreaNetwork, true, false, false},
                      OfflineCase{"OnlineNeverWarnsCarrier", Net::ReachableViaCarrierDataNetwork, false, false, false},
                      OfflineCase{"OfflineRequiredAlwaysWarns", Net::NotReachable, true, true, true},
                      OfflineCase{"OfflineOptionalWarnsOnce", Net::NotReachable, false, false, true},
                      OfflineCase{"OfflineOptionalAfterShown", Net::NotReachable, false, true, false}),
    [](const ::testing::TestParamInfo<OfflineCase>& info) { return info.param.name; });

struct IncompatibleCase {
    std::string name;
    DeviceCompatibilityLevel level;
    // Put into GameDataStore for the call, whereas the next field is passed as an argument.
    bool warningShown;
    bool blockingShown;
    bool expected;
};

class IncompatiblePromptTest : public ::testing::TestWithParam<IncompatibleCase> {};

// Only the stored flag outlives the call, so it alone is reset.
TEST_P(IncompatiblePromptTest, DeviceIncompatiblePromptRule) {
    const IncompatibleCase& c = GetParam();
    GameDataStore::showedDeviceIncompatibleWarningPrompt = c.warningShown;
    EXPECT_EQ(ViewManager::ShouldShowDeviceIncompatiblePrompt(c.level, c.blockingShown), c.expected);
    GameDataStore::showedDeviceIncompatibleWarningPrompt = false;
}

using Level = DeviceCompatibilityLevel;
// In the Warn and Block rows the flag that should not matter has the value that would give the
// opposite answer. Warn must look only at the stored flag and Block only at the argument, or a row
// fails. Pass and Unknown show nothing, even with neither prompt shown before.
INSTANTIATE_TEST_SUITE_P(Cases, IncompatiblePromptTest,
                         ::testing::Values(IncompatibleCase{"WarnNotShown", Level::Warn, false, true, true},
                                           IncompatibleCase{"WarnShown", Level::Warn, true, false, false},
                                           IncompatibleCase{"BlockNotShown", Level::Block, true, false, true},
                                           IncompatibleCase{"BlockShown", Level::Block, false, true, false},
                                           IncompatibleCase{"Pass", Level::Pass, false, false, false},
                                           IncompatibleCase{"Unknown", Level::Unknown, false, false, false}),
                         [](const ::testing::TestParamInfo<IncompatibleCase>& info) { return info.param.name; });

}  // namespace
