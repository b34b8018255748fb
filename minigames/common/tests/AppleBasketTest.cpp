/*
 * Checks the basket's counting and scoring by calling its overlap callbacks directly, without
 * moving any apple into it. The fixture builds a points controller, a counter and a basket for
 * three apples, and each test makes its own apples and hands them in. Points and counter are
 * checked straight after the calls. Destroyed apples, pops and the batch event are checked only
 * after frames have run.
 */
#include "minigames/common/AppleBasket.h"

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/render/TextRenderer.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/ui/PopScore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Fizzmoor::Common {
namespace {

constexpr double kAppleBasketFrame = 1.0 / 60.0;

// A basket at (0, -4) needing three apples, with its counter and player one's points.
class AppleBasketTest : public ::testing::Test {
protected:
    AppleBasketTest() {
        // A fixed seed makes the engine generator's draws the same in each run.
        engine::Random::InitState(5);
        engine.LoadScene([&](engine::Scene& scene) {
            points = &scene.CreateGameObject("Points").AddComponent<PointsScoreController>();
            auto& object = scene.CreateGameObject("Basket");
            object.transform().SetPosition(kBasket);
            counter = &object.AddComponent<engine::TextRenderer>();
            basket = &object.AddComponent<AppleBasket>();
            basket->objectsRequired = 3;
            basket->textMeshPro = counter;
            basket->pointsScoreController = points;
            basket->popScoreTemplate = engine::Prefab{"Pop", [](engine::GameObject& root) {
                // The long animation keeps the pops in the scene, so the first test can still
                // count them after half a second of frames.
                root.AddComponent<PopScore>().animationDuration = 100.0f;
            }};
            basket->onBatchCollected.Add([this] { ++batches; });
        });
        engine.RunFrames(1, kAppleBasketFrame);
    }

    // An apple whose label sits on its parent, as a spawned apple's does.
    engine::Collider2D& Apple(bool golden, const char* tag = AppleBasket::kAppleTag) {
        engine::Scene& scene = *basket->gameObject().scene();
        auto& parent = scene.CreateGameObject("AppleRoot");
        // Positive stands for a golden apple, worth 5 points in these tests, and Negative for a
        // normal one, worth 2.
        parent.AddComponent<ObjectLabel>().AddLabel(golden ? ObjectLabel::Key::Positive : ObjectLabel::Key::Negative);
        auto& apple = scene.CreateGameObject("Apple", &parent);
        apple.SetTag(tag);
        return apple.AddComponent<engine::CircleCollider2D>();
    }
    int Points() const { return points->score->value(); }
    std::vector<PopScore*> Pops() const { return engine::FindObjectsOfType<PopScore>(); }

    static constexpr glm::vec3 kBasket{0.0f, -4.0f, 0.0f};
    engine::testing::TestEngine engine;
    PointsScoreController* points = nullptr;
    engine::TextRenderer* counter = nullptr;
    AppleBasket* basket = nullptr;
    int batches = 0;
};

TEST_F(AppleBasketTest, ApplesScoreAtOnceAndAFullBatchScoresItsBonusThenPops) {
    EXPECT_EQ(counter->text, "0/3");
    engine::Collider2D& first = Apple(false);
    engine::Collider2D& golden = Apple(true);
    engine::Collider2D& third = Apple(false);
    basket->OnOverlapBegan2D(first);
    basket->OnOverlapBegan2D(first);  // the same apple again, without leaving
    // If the repeated overlap counted, this would be 4 and the counter 2/3.
    EXPECT_EQ(Points(), 2);
    EXPECT_EQ(counter->text, "1/3");
    basket->OnOverlapBegan2D(golden);
    EXPECT_EQ(Points(), 7);
    // Held as a Ref because it is read after the object is destroyed, when it gives null; a plain
    // pointer would dangle.
    engine::Ref<engine::GameObject> apple(&third.gameObject());
    basket->OnOverlapBegan2D(third);
    // The apples give 2 + 5 + 2 = 9 and the full batch a bonus of 5 for each normal and 10 for the
    // golden one, 20 in all, so the total is 29.
    EXPECT_EQ(Points(), 2 + 5 + 2 + (5 + 10 + 5));
    EXPECT_TRUE(basket->objectsContained.empty());
    EXPECT_EQ(counter->text, "0/3");
    engine.RunFrames(1, kAppleBasketFrame);
    EXPECT_EQ(apple.get(), nullptr) << "a collected batch is destroyed";

    // One pop per apple, 3 units from the basket, tilted 20 to 45 degrees from straight up.
    std::vector<PopScore*> pops = Pops();
    ASSERT_EQ(pops.size(), 3u);
    for (PopScore* pop : pops) {
        EXPECT_TRUE(pop->score == 2 || pop->score == 5);
        const glm::vec3 offset = pop->transform().position() - kBasket;
        // The pop has floated a frame along its tilt; its direction from the basket stays tilted.
        const float tilt = glm::degrees(std::atan2(std::abs(offset.x), offset.y));
        // The half degree on either side leaves room for the frame the pop has already floated.
        EXPECT_GE(tilt, 20.0f - 0.5f);
        EXPECT_LE(tilt, 45.0f + 0.5f);
        ASSERT_TRUE(pop->overrideTransformDelta.has_value());
        // A pop must float along the line on which it was placed, straight away from the basket.
        EXPECT_NEAR(glm::degrees(std::atan2(std::abs(pop->overrideTransformDelta->x), pop->overrideTransformDelta->y)),
                    tilt, 1.0f);
    }
    EXPECT_EQ(batches, 0);
    // Thirty frames of 1/60 s make the half second after which the bonus pop and the event are
    // expected. The extra frame covers a division that rounds down.
    engine.RunFrames(static_cast<int>(0.5 / kAppleBasketFrame) + 1, kAppleBasketFrame);
    EXPECT_EQ(batches, 1);
    pops = Pops();
    ASSERT_EQ(pops.size(), 4u);
    PopScore* bonus = nullptr;
    for (PopScore* pop : pops) {
        if (pop->score == 20) bonus = pop;
    }
    ASSERT_NE(bonus, nullptr);
    EXPECT_NEAR(bonus->transform().position().x, 0.0f, 1e-4f);
    // Only a lower bound, since the bonus pop may already have floated up from its starting
    // height.
    EXPECT_GE(bonus->transform().position().y, kBasket.y + 3.0f);
}

TEST_F(AppleBasketTest, AnAppleThatLeavesIsNoLongerCounted) {
    engine::Collider2D& leaver = Apple(true);
    engine::Collider2D& second = Apple(false);
    engine::Ref<engine::GameObject> left(&leaver.gameObject());
    basket->OnOverlapBegan2D(leaver);
    basket->OnOverlapBegan2D(second);
    basket->OnOverlapEnded2D(leaver);
    EXPECT_EQ(counter->text, "1/3");
    // The basket held one apple after the golden one left, so this makes two and brings no bonus
    // yet.
    basket->OnOverlapBegan2D(Apple(false));
    EXPECT_EQ(Points(), 5 + 2 + 2) << "points already earned stay";
    EXPECT_EQ(basket->objectsContained.size(), 2u);
    basket->OnOverlapBegan2D(Apple(false));
    // The last apple adds 2 to the 9 points, and the bonus is 15 without the golden apple's 10,
    // which makes 26.
    EXPECT_EQ(Points(), 9 + 2 + 3 * 5) << "the batch holds three normal apples";
    engine.RunFrames(1, kAppleBasketFrame);
    EXPECT_NE(left.get(), nullptr) << "an apple that left is not collected";
}

TEST_F(AppleBasketTest, OnlyApplesCount) {
    // Labelled golden, so a basket that looked at the label and not the tag would add 5 points
    // here.
    basket->OnOverlapBegan2D(Apple(true, "Player1"));
    basket->OnOverlapEnded2D(Apple(true, "Untagged"));
    EXPECT_EQ(Points(), 0);
    EXPECT_EQ(counter->text, "0/3");
    EXPECT_TRUE(Pops().empty());
}

}  // namespace
}  // namespace Fizzmoor::Common
