/*
 * Checks how an ObjectActivator switches two target objects as the state of an ARGameCore changes.
 * The fixture puts the core on an inactive object, so tests drive it by writing core->state, and
 * Activator() wires a new component to that core and both targets. Expectations follow a write
 * with no frame stepped between, so the component has to react within the assignment itself.
 */
#include "buildingblocks/activation/ObjectActivator.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

using State = ARGameCore::GameState;

class ObjectActivatorTest : public ::testing::Test {
protected:
    ObjectActivatorTest() {
        test.LoadScene([](engine::Scene&) {});
        // A core that never runs: the test writes its state.
        engine::GameObject& coreObject = engine::GameObject::Create("ARGameCore");
        coreObject.SetActive(false);
        core = &coreObject.AddComponent<ARGameCore>();
        for (int i = 0; i < 2; ++i) targets.push_back(&engine::GameObject::Create("Target"));
    }

    ObjectActivator& Activator(std::vector<State> enabled, std::vector<State> disabled, bool startDisabled) {
        engine::GameObject& object = engine::GameObject::Create("Activator");
        // Held inactive while the fields are filled, so the component first runs at
        // SetActive(true) with its core, lists and targets in place.
        object.SetActive(false);
        auto& activator = object.AddComponent<ObjectActivator>();
        activator.gameCore = core;
        activator.enabledStates = std::move(enabled);
        activator.disabledStates = std::move(disabled);
        activator.targetsStartDisabled = startDisabled;
        for (engine::GameObject* target : targets) activator.targets.emplace_back(target);
        object.SetActive(true);
        return activator;
    }

    // Not the opposite of Inactive(): with one target on and the other off both return false, so a
    // half-applied switch fails either expectation.
    bool Active() const { return targets[0]->activeSelf() && targets[1]->activeSelf(); }
    bool Inactive() const { return !targets[0]->activeSelf() && !targets[1]->activeSelf(); }

    engine::testing::TestEngine test;
    ARGameCore* core = nullptr;
    std::vector<engine::GameObject*> targets;
};

TEST_F(ObjectActivatorTest, TargetsFollowTheStateAndAStateInBothListsEndsActive) {
    Activator({State::Playing, State::Ending}, {State::Setup, State::Ending, State::Ended}, true);
    EXPECT_TRUE(Inactive()) << "start disabled; Initializing is in neither list";
    core->state = State::Setup;
    EXPECT_TRUE(Inactive());
    core->state = State::Playing;
    EXPECT_TRUE(Active());
    core->state = State::Ending;
    EXPECT_TRUE(Active()) << "in both lists";
    core->state = State::Ended;
    EXPECT_TRUE(Inactive());
}

TEST_F(ObjectActivatorTest, CreatedDuringPlayItActivatesAtOnce) {
    core->state = State::Playing;
    // The targets are off and the state is set before the component exists, so only its reading of
    // the current state at start can turn them on.
    for (engine::GameObject* target : targets) target->SetActive(false);
    Activator({State::Playing}, {}, false);
    EXPECT_TRUE(Active());
}

TEST_F(ObjectActivatorTest, WithoutACoreItLogsAndLeavesTheTargets) {
    engine::GameObject& object = engine::GameObject::Create("Orphan");
    object.AddComponent<ObjectActivator>();
    EXPECT_TRUE(test.log().Contains("ObjectActivator: no game core on Orphan"));
}

}  // namespace
}  // namespace Fizzmoor::Common
