/*
 * Exercises the two label components, the player conversions and the lookup of definitions by
 * name. The component tests create their object through the fixture's Make, which puts it in a
 * freshly loaded scene, while the player conversions are static and need no scene.
 */
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/definitions/GameIdMapper.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/definitions/PlayerExtensions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

class LabelsTest : public ::testing::Test {
protected:
    // Returns a component that belongs to the scene, so the reference must not be used after
    // `engine` is gone. The pointer is set inside the callback, which has run by the time
    // LoadScene returns.
    template <class T>
    T& Make() {
        T* made = nullptr;
        engine.LoadScene([&made](engine::Scene& scene) { made = &scene.CreateGameObject("Labelled").AddComponent<T>(); });
        return *made;
    }
    engine::testing::TestEngine engine;
};

TEST_F(LabelsTest, ObjectLabelSetOperations) {
    using Key = ObjectLabel::Key;
    auto& label = Make<ObjectLabel>();
    label.AddLabel(Key::PlayerTwo);
    label.AddLabel(Key::Ball);
    // Adding a label again leaves the list as it is: one entry, in the place where it was first
    // added.
    label.AddLabel(Key::PlayerTwo);
    EXPECT_EQ(label.GetAllLabels(), (std::vector<Key>{Key::PlayerTwo, Key::Ball}));
    EXPECT_TRUE(label.HasAllLabels(std::vector<Key>{}));
    EXPECT_TRUE(label.HasAllLabels(std::vector<Key>{Key::Ball, Key::PlayerTwo}));
    EXPECT_FALSE(label.HasAllLabels(std::vector<Key>{Key::Ball, Key::Red}));
    EXPECT_TRUE(label.HasAnyLabel(std::vector<Key>{Key::Red, Key::Ball}));
    EXPECT_FALSE(label.HasAnyLabel(std::vector<Key>{}));
    EXPECT_EQ(label.GetLabelAtIndex(1), Key::Ball);
    // PlayerOne is not in this list, so the result can only be the fallback for an index out of
    // range, here past the end and then below zero.
    EXPECT_EQ(label.GetLabelAtIndex(5), Key::PlayerOne);
    EXPECT_EQ(label.GetLabelAtIndex(-1), Key::PlayerOne);
    // Removing a label that isn't there has no effect.
    label.RemoveLabel(Key::Red);
    label.RemoveLabel(Key::PlayerTwo);
    EXPECT_EQ(label.GetAllLabels(), std::vector<Key>{Key::Ball});
    EXPECT_EQ(static_cast<int>(Key::Tenth), 14);
    EXPECT_EQ(static_cast<int>(Key::Ground), 34);
}

TEST_F(LabelsTest, CustomLabelOperationsAndKeyValues) {
    using Key = CustomLabel::Key;
    auto& label = Make<CustomLabel>();
    label.AddLabel(Key::Player2);
    label.AddLabel(Key::LeftHand);
    label.AddLabel(Key::LeftHand);
    EXPECT_EQ(label.GetAllLabels().size(), 2u);
    EXPECT_TRUE(label.HasLabel(Key::LeftHand));
    // The list has two entries, so index 2 is the first one past the end.
    EXPECT_EQ(label.GetLabelAtIndex(2), Key::Player1);
    label.RemoveLabel(Key::Player2);
    // Removal closes the gap: LeftHand moves from index 1 to 0.
    EXPECT_EQ(label.GetLabelAtIndex(0), Key::LeftHand);
    EXPECT_EQ(static_cast<int>(Key::LeftShoulder), 5);
    EXPECT_EQ(static_cast<int>(Key::RightHand), 20);
}

TEST_F(LabelsTest, PlayerExtensions) {
    EXPECT_EQ(PlayerExtensions::Index(Agent::PlayerOne), 0);
    EXPECT_EQ(PlayerExtensions::Index(Agent::PlayerTwo), 1);
    EXPECT_EQ(PlayerExtensions::Index(Agent::Environment), -1);
    EXPECT_FALSE(PlayerExtensions::IsPlayer(Agent::Environment));
    EXPECT_EQ(PlayerExtensions::AsCustomLabelKey(Agent::PlayerTwo), CustomLabel::Key::Player2);
    // Environment has an index but no label key, so only this conversion rejects it; the unlisted
    // value 9 is rejected even by Index.
    EXPECT_THROW(PlayerExtensions::AsCustomLabelKey(Agent::Environment), std::invalid_argument);
    EXPECT_THROW(PlayerExtensions::Index(static_cast<Agent>(9)), std::invalid_argument);
}

TEST_F(LabelsTest, GameIdMapperFindsByExactMemberName) {
    auto& mapper = Make<GameIdMapper>();
    // A list that was never set gives null, whereas a list without a match throws, as the last two
    // checks show.
    EXPECT_EQ(mapper.GetActivityBaseByGameId("EggDrop"), nullptr) << "no list at all";
    auto eggDrop = std::make_shared<ActivityBase>();
    eggDrop->id = GameId::EggDrop;
    auto second = std::make_shared<ActivityBase>();
    second->id = GameId::EggDrop;
    // The null entry must be skipped, and of the two definitions with the same id the first in the
    // list is returned.
    mapper.activities = std::vector<std::shared_ptr<ActivityBase>>{nullptr, eggDrop, second};
    EXPECT_EQ(mapper.GetActivityBaseByGameId("EggDrop"), eggDrop);
    EXPECT_THROW(mapper.GetActivityBaseByGameId("eggdrop"), std::out_of_range);
    EXPECT_THROW(mapper.GetActivityBaseByGameId("19"), std::out_of_range);
}

}  // namespace
}  // namespace Fizzmoor::Common
