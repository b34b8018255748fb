/*
 * Checks two helpers of the play area: the mapping of object label keys to point levels, and the
 * shift of positions by half the area's width. The label test covers both ends of the range and
 * the error for a key outside it. The transform test runs one table through two separate objects,
 * so that the pose setting and the target setting are each seen to work alone.
 */
#include "gameruntime/ui/ObjectLabelKeyExtensions.h"
#include "gameruntime/ui/TwoPlayerAreaTransform.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {
namespace {

TEST(ObjectLabelKeyExtensionsTest, PointLevelsAreFirstToTenthOnly) {
    using Key = ObjectLabel::Key;
    EXPECT_EQ(ObjectLabelKeyExtensions::ConvertToPointLevel(Key::First), 0);
    EXPECT_EQ(ObjectLabelKeyExtensions::ConvertToPointLevel(Key::Tenth), 9);
    EXPECT_TRUE(ObjectLabelKeyExtensions::IsLabelConvertibleToPointLevel(Key::Fifth));
    for (Key key : {Key::Occupied, Key::Blue, Key::PlayerOne, Key::Ground}) {
        EXPECT_FALSE(ObjectLabelKeyExtensions::IsLabelConvertibleToPointLevel(key));
    }
    // The whole message is compared, so a changed wording in the converter fails here. FAIL
    // returns from the test when nothing is thrown.
    try {
        ObjectLabelKeyExtensions::ConvertToPointLevel(Key::Blue);
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "This key is not a valid point level, please guard with `IsLabelConvertibleToPointLevel` first");
    }
}

TEST(TwoPlayerAreaTransformTest, ShiftsByHalfTheAreaWidthPerSetting) {
    using Type = TwoPlayerAreaTransform::TransformType;
    struct Case {
        Type type;
        float expectedX;
    };
    // Half of the 19.2 width is 9.6, so x = 1 becomes 10.6 to the right and -8.6 to the left, and
    // stays 1 for None.
    const Case cases[] = {{Type::None, 1.0f}, {Type::FromLeftToRight, 10.6f}, {Type::FromRightToLeft, -8.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TwoPlayerAreaTransform pose;
        pose.poseTransform = c.type;
        glm::vec3 moved = pose.TransformPosePosition({1.0f, 2.0f, 3.0f}, 19.2f);
        EXPECT_FLOAT_EQ(moved.x, c.expectedX);
        EXPECT_FLOAT_EQ(moved.y, 2.0f);
        EXPECT_FLOAT_EQ(moved.z, 3.0f);
        EXPECT_FLOAT_EQ(pose.TransformTargetPosition({1.0f, 2.0f, 3.0f}, 19.2f).x, 1.0f);  // target setting None

        TwoPlayerAreaTransform target;
        target.targetTransform = c.type;
        EXPECT_FLOAT_EQ(target.TransformTargetPosition({1.0f, 2.0f, 3.0f}, 19.2f).x, c.expectedX);
        EXPECT_FLOAT_EQ(target.TransformPosePosition({1.0f, 2.0f, 3.0f}, 19.2f).x, 1.0f);
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
