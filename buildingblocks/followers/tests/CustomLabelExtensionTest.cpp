/*
 * Checks that the lookup from body keys to pose nodes and the list of selectable keys stay in step
 * with the key values. The single-key and the list form of the lookup run over the same cases, so
 * neither can change alone.
 */
#include "buildingblocks/followers/CustomLabelExtension.h"
#include "buildingblocks/followers/CustomLabelExtensions.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

using Key = CustomLabel::Key;

TEST(CustomLabelExtensionTest, KeysMapToPoseNodesWithHandsOnTheWrists) {
    struct Case {
        Key key;
        int node;
    };
    // Keys without a node give -1: the two player keys, and the values 22 and -3, which lie
    // outside the body keys 2 to 21.
    const Case cases[] = {
        {Key::Player1, -1},       {Key::Player2, -1},      {Key::Nose, 0},       {Key::Chest, 1},
        {Key::RightShoulder, 2},  {Key::LeftShoulder, 5},  {Key::RightElbow, 3}, {Key::LeftElbow, 6},
        {Key::RightWrist, 4},     {Key::LeftWrist, 7},     {Key::RightHip, 8},   {Key::LeftHip, 11},
        {Key::RightKnee, 9},      {Key::LeftKnee, 12},     {Key::RightAnkle, 10}, {Key::LeftAnkle, 13},
        {Key::RightEye, 14},      {Key::LeftEye, 15},      {Key::RightEar, 16},  {Key::LeftEar, 17},
        {Key::RightHand, 4},      {Key::LeftHand, 7},      {static_cast<Key>(22), -1}, {static_cast<Key>(-3), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CustomLabelExtension::GetPoseNodeIndex(c.key), c.node) << "key " << static_cast<int>(c.key);
        EXPECT_EQ(CustomLabelExtensions::GetPoseNodeIndex({c.key}), c.node) << "key " << static_cast<int>(c.key);
    }
}

TEST(CustomLabelExtensionTest, DropDownOffersTheTwentyBodyKeysInValueOrder) {
    const auto values = CustomLabelExtensions::GetPoseNodeValues();
    ASSERT_EQ(values.size(), 20u);
    EXPECT_EQ(values.front(), std::make_pair(std::string("Nose"), Key::Nose));
    EXPECT_EQ(values[2], std::make_pair(std::string("Right Shoulder"), Key::RightShoulder));
    EXPECT_EQ(values.back(), std::make_pair(std::string("Left Hand"), Key::LeftHand));
    // Index plus 2 is the key value: Nose at index 0 is 2 and Left Hand at index 19 is 21.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(static_cast<int>(values[i].second), static_cast<int>(i) + 2);
}

}  // namespace
}  // namespace Fizzmoor::Common
