/*
 * Checks the pose book against the pose judge: arm poses become tracked players, are scored
 * against the rounds of the levels, and the scores of one round are compared with one another.
 * Apart from a single floor for a correct copy, no test relies on a particular score. The last
 * test draws a hint card and probes two of its pixels.
 */
#include "minigames/copycat/CopyCatPoseBook.h"

#include "buildingblocks/posecompare/ContinuousPoseMatchDetector.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <iostream>

namespace Fizzmoor::CopyCat {
namespace {

using Fizzmoor::Common::ContinuousPoseMatchDetector;
using Fizzmoor::Common::CopyCatRoundConfig;

// The player of the recordings who hardly lifts the arms.
const CopyCatPoseBook::ArmPose kCopyCatPoseBookShrug{"Shrug", 0.45f, 0.5f, 0.45f, 0.5f};

// Puts the player at the same x whatever the pose, so two scores for one round differ by the arms
// alone.
int Score(const CopyCatRoundConfig& round, const CopyCatPoseBook::ArmPose& pose) {
    return ContinuousPoseMatchDetector::JudgePlayerPose(CopyCatPoseBook::TrackedPose(pose, 77.0f), round);
}

TEST(CopyCatPoseBookTest, EveryRoundIsWonByItsOwnPoseAndMissedByTheOthers) {
    const auto levels = CopyCatPoseBook::Levels();
    const auto& poses = CopyCatPoseBook::Poses();
    ASSERT_EQ(levels.size(), 3u);
    for (const auto& level : levels) {
        ASSERT_EQ(level.configs.size(), 2u);
        for (const auto& round : level.configs) {
            ASSERT_EQ(round->poseConfigs.size(), 1u);
            ASSERT_TRUE(round->spriteHint);
            const int own = round->poseConfigs[0].poseIndex;
            const int exact = Score(*round, poses[static_cast<size_t>(own)]);
            // The floor keeps the comparison below from passing on poor scores throughout: 10 for
            // the own pose and 5 for the rest would fail here.
            EXPECT_GE(exact, 85) << poses[static_cast<size_t>(own)].name;
            for (size_t other = 0; other < poses.size(); ++other) {
                if (static_cast<int>(other) == own) continue;
                EXPECT_LT(Score(*round, poses[other]), exact) << poses[other].name << " for " << poses[static_cast<size_t>(own)].name;
            }
        }
    }
}

// The bundled recordings' copier holds the rounds' poses in list order, so in a shuffled level
// they may hold the other round's pose; that still beats the player who only shrugs.
TEST(CopyCatPoseBookTest, HoldingALevelMatesPoseStillBeatsAShrug) {
    const auto levels = CopyCatPoseBook::Levels();
    const auto& poses = CopyCatPoseBook::Poses();
    for (const auto& level : levels) {
        for (const auto& round : level.configs) {
            const int shrug = Score(*round, kCopyCatPoseBookShrug);
            for (const auto& mate : level.configs) {
                // The mates include the round itself, so its own pose has to beat the shrug too.
                const auto& held = poses[static_cast<size_t>(mate->poseConfigs[0].poseIndex)];
                EXPECT_GT(Score(*round, held), shrug)
                    << held.name << " for " << poses[static_cast<size_t>(round->poseConfigs[0].poseIndex)].name;
            }
        }
    }
}

TEST(CopyCatPoseBookTest, HintCardsAreDrawn) {
    const auto hint = CopyCatPoseBook::DrawHint(CopyCatPoseBook::Poses()[0]);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->width(), 220);
    EXPECT_EQ(hint->height(), 260);
    // White card edge, ink inside.
    EXPECT_GT(hint->GetPixel(110, 4).r, 0.9f);
    const auto head = CopyCatPoseBook::Skeleton(CopyCatPoseBook::Poses()[0])[0];
    // The row falls as head.y grows: a head.y of 20 gives 238 - 58 - 15 = row 165. A change to the
    // card's scale or margin has to be carried over to this formula.
    const engine::Color ink = hint->GetPixel(110, static_cast<int>(260.0f - 22.0f - head.y * 2.9f) - 15);
    EXPECT_LT(ink.r, 0.5f);
}

}  // namespace
}  // namespace Fizzmoor::CopyCat
