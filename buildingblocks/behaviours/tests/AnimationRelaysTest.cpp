/*
 * Tests the small components that pass animation signals on: keyframe relays, blend tree variants
 * and skeleton animations, along with a self-removing hint and an edition switch. The base fixture
 * owns a test engine with an empty scene, and the tests advance time with RunFrames at 60 frames
 * per second, so expected values follow from frame counts. The skeleton tests add a mascot playing
 * idle and counters that the listeners increase.
 */
#include "buildingblocks/behaviours/AnimatorController.h"
#include "buildingblocks/behaviours/ChinaBuildObjectInactivator.h"
#include "buildingblocks/behaviours/HintController.h"
#include "buildingblocks/behaviours/RandomBlendTreeBehaviour.h"
#include "buildingblocks/behaviours/SkeletalUIAnimationDefinition.h"
#include "buildingblocks/behaviours/SkeletalUIAnimationGroup.h"

#include "engine/anim/AnimationState.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// GoogleTest builds the fixture anew for each test, so each one starts with its own engine and a
// freshly loaded scene.
class AnimationRelaysTest : public ::testing::Test {
protected:
    AnimationRelaysTest() { test.LoadScene([](engine::Scene&) {}); }

    engine::testing::TestEngine test;
};

TEST_F(AnimationRelaysTest, KeyframeEventsArePublishedOnTheBrokersThenTheWiredEvents) {
    auto controller = engine::AnimatorController::FromJson(std::string_view(R"({
        "name": "Chick",
        "clips": [{"name": "Peck", "length": 1.0, "loop": true,
                   "events": [{"time": 0.25, "function": "OnAnimationEventTriggered"},
                              {"time": 0.5, "function": "OnAnimationEventTriggeredWithName", "string": "SpawnEgg"}]}],
        "states": [{"name": "Peck", "clip": "Peck"}]})"));
    ASSERT_NE(controller, nullptr);
    engine::GameObject& chick = engine::GameObject::Create("Chick");
    auto& relay = chick.AddComponent<AnimatorController>();
    auto& animator = chick.AddComponent<engine::Animator>();
    animator.SetController(controller);
    relay.animator = &animator;
    // All four listeners write to one list, so it records the order across the two kinds of event,
    // not just within each.
    std::vector<std::string> order;
    relay.onAnimationEventTriggered.Subscribe([&order](const EmptyMessage&) { order.push_back("broker"); });
    relay.onAnimationEventTriggeredWiredEvent.Add([&order] { order.push_back("wired"); });
    relay.onAnimationEventTriggeredWithName.Subscribe([&order](const std::string& n) { order.push_back("broker " + n); });
    relay.onAnimationEventTriggeredWithNameWiredEvent.Add([&order](std::string n) { order.push_back("wired " + n); });
    // 0.67 s passes the events at 0.25 and 0.5 once each and stops short of the next loop, which
    // would repeat them.
    test.RunFrames(40);  // two thirds of a loop
    EXPECT_EQ(order, (std::vector<std::string>{"broker", "wired", "broker SpawnEgg", "wired SpawnEgg"}));
}

TEST_F(AnimationRelaysTest, TheBlendTreeSwitchesToAVariantAndBackToTheMainAnimation) {
    auto controller = engine::AnimatorController::FromJson(std::string_view(R"({
        "name": "Idle", "parameters": [{"name": "variant", "type": "Float"}],
        "clips": [{"name": "Idle", "length": 1.0, "loop": true}], "states": [{"name": "Idle", "clip": "Idle"}]})"));
    ASSERT_NE(controller, nullptr);
    auto& animator = engine::GameObject::Create("Dancer").AddComponent<engine::Animator>();
    animator.SetController(controller);
    // Driven by hand: the behaviour is not attached to the controller, and each OnStateUpdate call
    // gets a made-up state, so no frames are run.
    RandomBlendTreeBehaviour blend;
    blend._numberOfAnimations = 3;
    blend._parameterIndexName = "variant";
    blend._frequencyInLoops = 2.0f;
    struct Step {
        float normalizedTime;
        float count;    // after the update
        bool variant;   // a variant (1 or 2) is selected after the update
    };
    // The whole part of normalizedTime is the number of finished loops, the fraction the place in
    // the current one. A loop counts once near its end, so 0.96 makes one and 1.97 the second,
    // which reaches _frequencyInLoops = 2 and picks a variant.
    const Step steps[] = {
        {0.50f, 0, false}, {0.96f, 1, false},  // first count
        {1.50f, 1, false}, {1.97f, 0, true},   // second count: a variant, and the count restarts
        {2.40f, 0, true},                      // plays through the next loop
        {2.92f, 0, false},                     // past 0.9: back to entry 0
        {3.96f, 1, false},
    };
    engine::AnimatorStateInfo state;
    state.name = "Idle";
    for (const Step& s : steps) {
        state.normalizedTime = s.normalizedTime;
        blend.OnStateUpdate(animator, state);
        EXPECT_FLOAT_EQ(blend._currentLoopCount, s.count) << s.normalizedTime;
        EXPECT_EQ(blend._isPlayingDifferentAnimation, s.variant) << s.normalizedTime;
        const float entry = animator.GetFloat("variant");
        // Which variant comes up is random, so either passes; with three animations the entries
        // are 0 to 2.
        if (s.variant) {
            EXPECT_TRUE(entry == 1.0f || entry == 2.0f) << s.normalizedTime << ": entry " << entry;
        } else {
            EXPECT_FLOAT_EQ(entry, 0.0f) << s.normalizedTime;
        }
    }
    std::set<float> drawn;
    for (int i = 0; i < 200; ++i) {
        // A count of 5 is above the frequency of 2 and 0.99 lies near the loop's end, so each pass
        // draws a variant.
        blend._currentLoopCount = 5.0f;
        state.normalizedTime = 0.99f;
        blend.OnStateUpdate(animator, state);
        drawn.insert(animator.GetFloat("variant"));
        // Cleared by hand, or the next pass would go back to entry 0 instead of drawing.
        blend._isPlayingDifferentAnimation = false;
    }
    // Missing one of two equally likely variants in 200 draws has a chance of 2 to the power of
    // -199, so the random test is stable.
    EXPECT_EQ(drawn, (std::set<float>{1.0f, 2.0f})) << "the variants only, never the main entry";
}

// Adds a view playing a looped idle of 2 s, and a wave of 1 s for the definitions to enqueue.
// completed and sparkles are totals over all definitions made by Definition.
class SkeletalTest : public AnimationRelaysTest {
protected:
    SkeletalTest() {
        auto data = std::make_shared<engine::SkeletonData>();
        data->bones.push_back({"root"});
        engine::SkeletonAnimation idle;
        idle.name = "idle";
        idle.duration = 2.0f;
        engine::SkeletonAnimation wave;
        wave.name = "wave";
        wave.duration = 1.0f;
        // Definition lists a listener for the first name only. The gap between 0.5 and 0.8 lets a
        // test stop between the two events.
        wave.events = {{0.5f, "sparkle"}, {0.8f, "nobody listens"}};
        data->animations = {idle, wave};
        engine::GameObject& object = engine::GameObject::Create("Mascot");
        view = &object.AddComponent<engine::SkeletonGraphic>();
        view->skeletonDataAsset = data;
        view->startingAnimation = "idle";
        view->startingLoop = true;
        // One frame lets the view start its idle, which the tests take as the track's current
        // animation.
        test.RunFrames(1);
    }

    // Puts a new definition for wave on the mascot's own object. Nothing is enqueued until the
    // test calls EnqueueAnimation, so it can still change the name, loop or delay.
    SkeletalUIAnimationDefinition& Definition(SkeletalUIAnimationDefinition::EnqueueAnimationMethod method) {
        auto& definition = view->gameObject().AddComponent<SkeletalUIAnimationDefinition>();
        definition.skeletonView = view;
        definition.animationName = "wave";
        definition.enqueueAnimationMethod = method;
        definition.animationDidComplete.Add([this] { ++completed; });
        SkeletalUIAnimationDefinition::AnimationEvent sparkle;
        sparkle.eventName = "sparkle";
        sparkle.eventDidTrigger.push_back([this] { ++sparkles; });
        definition.customEvents.push_back(sparkle);
        return definition;
    }

    // An empty track gives an empty string, so a comparison fails instead of a null entry being
    // dereferenced.
    std::string Playing() const {
        const engine::TrackEntry* entry = view->animationState()->GetCurrent(0);
        return entry ? entry->animationName() : "";
    }

    engine::SkeletonGraphic* view = nullptr;
    int completed = 0;
    int sparkles = 0;
};

TEST_F(SkeletalTest, SetReplacesTheTrackAtOnceAndPassesOnItsEvents) {
    ASSERT_EQ(Playing(), "idle");
    Definition(SkeletalUIAnimationDefinition::EnqueueAnimationMethod::Set).EnqueueAnimation();
    EXPECT_EQ(Playing(), "wave");
    // 0.33 s, still before sparkle at 0.5.
    test.RunFrames(20);
    EXPECT_EQ(sparkles, 0);
    test.RunFrames(20);  // 0.67 s
    EXPECT_EQ(sparkles, 1);
    EXPECT_EQ(completed, 0);
    // 70 frames make 1.17 s, past the end of wave at 1 s.
    test.RunFrames(30);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(sparkles, 1) << "the unlisted event is ignored and the listed one not repeated";
}

TEST_F(SkeletalTest, AddQueuesBehindTheCurrentAnimationWithTheDelay) {
    auto& definition = Definition(SkeletalUIAnimationDefinition::EnqueueAnimationMethod::Add);
    definition.delay = 0.5f;  // half a second after idle started
    definition.EnqueueAnimation();
    EXPECT_EQ(Playing(), "idle");
    // The queue includes the playing entry: idle, then the waiting wave.
    ASSERT_EQ(view->animationState()->Queue(0).size(), 2u);
    test.RunFrames(40);
    EXPECT_EQ(Playing(), "wave");
    // 100 frames make 1.67 s; wave ran from about 0.5 to 1.5, so its event and its end are both
    // past.
    test.RunFrames(60);
    EXPECT_EQ(sparkles, 1);
    EXPECT_EQ(completed, 1);
}

TEST_F(SkeletalTest, AGroupStartsItsDefinitionsInOrderAndBadSettingsAreReported) {
    auto& first = Definition(SkeletalUIAnimationDefinition::EnqueueAnimationMethod::Set);
    auto& second = Definition(SkeletalUIAnimationDefinition::EnqueueAnimationMethod::Add);
    // A different animation from the first, so the queue shows which definition came first.
    second.animationName = "idle";
    second.loop = true;
    engine::GameObject& groupObject = engine::GameObject::Create("Group");
    // Kept inactive while it is filled, so that OnStarted finds the definitions in place.
    groupObject.SetActive(false);
    auto& group = groupObject.AddComponent<SkeletalUIAnimationGroup>();
    group.definitions = {&first, &second};
    groupObject.SetActive(true);
    test.RunFrames(1);
    const auto queue = view->animationState()->Queue(0);
    // Set has replaced the starting idle, so the idle found here is the one queued by the second
    // definition.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->animationName(), "wave");
    EXPECT_EQ(queue[1]->animationName(), "idle");

    // Without a skeleton view the error names the object, and the call returns without throwing.
    auto& lost = engine::GameObject::Create("Lost").AddComponent<SkeletalUIAnimationDefinition>();
    lost.EnqueueAnimation();
    EXPECT_EQ(test.log().Count(engine::LogLevel::Error, "skeleton view component not found on Lost"), 1);
    // 4 is no named method. This definition has a view, so the call gets past the null check to
    // the switch.
    auto& odd = Definition(static_cast<SkeletalUIAnimationDefinition::EnqueueAnimationMethod>(4));
    EXPECT_THROW(odd.EnqueueAnimation(), std::out_of_range);
}

TEST_F(SkeletalTest, EventsOfADestroyedDefinitionGoNowhere) {
    auto& definition = Definition(SkeletalUIAnimationDefinition::EnqueueAnimationMethod::Set);
    definition.EnqueueAnimation();
    // A separate object, so destroying it removes the second definition and leaves the view
    // playing.
    engine::GameObject& holder = engine::GameObject::Create("Holder");
    auto& other = holder.AddComponent<SkeletalUIAnimationDefinition>();
    other.skeletonView = view;
    other.animationName = "wave";
    other.enqueueAnimationMethod = SkeletalUIAnimationDefinition::EnqueueAnimationMethod::Add;
    int otherCompleted = 0;
    other.animationDidComplete.Add([&otherCompleted] { ++otherCompleted; });
    other.EnqueueAnimation();
    engine::Destroy(&holder);
    // 3 s is enough for both waves to finish, one after the other; only the surviving definition
    // hears of its own.
    test.RunFrames(60 * 3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(otherCompleted, 0);
}

TEST_F(AnimationRelaysTest, AHintShowsItsTextAndRemovesItselfAfterItsDuration) {
    engine::GameObject& hint = engine::GameObject::Create("Hint");
    engine::GameObject& container = engine::GameObject::Create("Bubble", &hint);
    // Both start inactive: the hint so that its fields are set before it starts, the bubble so
    // that the check below proves the controller shows it.
    container.SetActive(false);
    hint.SetActive(false);
    auto& text = container.AddComponent<engine::ui::Text>();
    auto& controller = hint.AddComponent<HintController>();
    controller.hintText = "Jump!";
    controller.textField = &text;
    controller.container = &container;
    // Turns empty when the object is destroyed, where a plain reference would dangle.
    engine::Ref<engine::GameObject> alive(&hint);
    hint.SetActive(true);
    test.RunFrames(1);
    EXPECT_EQ(text.text(), "Jump!");
    EXPECT_TRUE(container.activeSelf());
    test.RunFrames(170);  // 2.85 s
    EXPECT_TRUE(alive);
    // 191 frames make 3.18 s, just past the end. The test sets no duration, so the three seconds
    // are the controller's own.
    test.RunFrames(20);
    EXPECT_FALSE(alive) << "gone after 3 s";
}

TEST_F(AnimationRelaysTest, TheChinaSwitchHidesTheListedObjectsOnlyInThatEdition) {
    engine::GameObject& banner = engine::GameObject::Create("Banner");
    engine::GameObject& other = engine::GameObject::Create("Other");
    auto& inactivator = engine::GameObject::Create("Switch").AddComponent<ChinaBuildObjectInactivator>();
    inactivator.objectsDisabledInChinaBuild = {&banner};
    test.RunFrames(1);
    EXPECT_TRUE(banner.activeSelf()) << "this build is not the China edition";
    // Apply takes the edition as an argument, so both cases can be tried in one build.
    inactivator.Apply(false);
    EXPECT_TRUE(banner.activeSelf());
    inactivator.Apply(true);
    EXPECT_FALSE(banner.activeSelf());
    EXPECT_TRUE(other.activeSelf());
}

}  // namespace
}  // namespace Fizzmoor::Common
