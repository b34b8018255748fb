/*
 * Checks how a basket counts eggs, what it reports when it reaches the boundary, and how random
 * basket descriptions are drawn. MakeBasket loads a scene with one basket, a boundary and three
 * spare eggs, then collects the basket's reports in results. Tests feed contacts in by calling the
 * basket's handlers directly: first the eggs, then the boundary, which settles the result. Points
 * are worked out afterwards by EggDropGameRule from the reported share, so the table covers both
 * steps. The last test needs no scene and checks frequencies over many draws.
 */
#include "minigames/ruvuvez/EggDropBasketBehaviour.h"

#include "engine/audio/AudioClip.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/TextRenderer.h"
#include "engine/testing/TestEngine.h"
#include "minigames/ruvuvez/EggDropGameRule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Fizzmoor::EggDrop {
namespace {

using Mode = EggDropBasketBonusMode;

// Compared with the text's colour by exact equality, so these bytes must equal the ones the basket
// uses.
const engine::Color kGreen = engine::Color::FromBytes(40, 200, 70);
const engine::Color kRed = engine::Color::FromBytes(225, 40, 40);

class EggDropBasketTest : public ::testing::Test {
protected:
    // Physics settings are static and outlive a test, so they are reset on both sides to keep one
    // test's changes out of the next.
    EggDropBasketTest() { engine::Physics2D::ResetSettings(); }
    ~EggDropBasketTest() override { engine::Physics2D::ResetSettings(); }

    // A basket (trigger catch area, count text) and a boundary collider, no gravity needed.
    EggDropBasketBehaviour& MakeBasket(EggDropBasketConfig config) {
        EggDropBasketBehaviour* made = nullptr;
        // The old pointers belong to the previous scene. results is not cleared here, so a test
        // that makes several baskets and counts reports must clear it itself.
        eggs.clear();
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& root = scene.CreateGameObject("Basket");
            root.SetTag("Basket");
            root.transform().SetPosition({-3.0f, 2.0f, 0.0f});
            root.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            auto& area = root.AddComponent<engine::BoxCollider2D>();
            area.SetSize({1.0f, 0.6f});
            area.SetIsTrigger(true);
            auto& basket = root.AddComponent<EggDropBasketBehaviour>();
            basket.mCollider = &area;
            basket.mCountText = &scene.CreateGameObject("Count", &root).AddComponent<engine::TextRenderer>();
            basket.hasContentsAudioClip = hasContents;
            basket.noContentsAudioClip = noContents;
            made = &basket;
            engine::GameObject& end = scene.CreateGameObject("End");
            end.transform().SetPosition({5.0f, 0.0f, 0.0f});
            boundary = &end.AddComponent<engine::BoxCollider2D>();
            for (int i = 0; i < 3; ++i) {
                engine::GameObject& egg = scene.CreateGameObject("Egg");
                egg.SetTag("Egg");
                // At x = 8, 10 and 12 and y = 8, far from the basket at (-3, 2), so no real
                // contact adds to the ones a test makes by hand.
                egg.transform().SetPosition({8.0f + 2.0f * i, 8.0f, 0.0f});
                eggs.push_back(&egg.AddComponent<engine::CircleCollider2D>());
            }
        });
        // Set after the scene is built, when the collider, text and clips the basket works with
        // are already assigned.
        made->SetConfig(config);
        made->eggEnteredBasketObserver.Add([this](EggDropResult result) { results.push_back(result); });
        return *made;
    }

    static EggDropBasketConfig Config(int target, Mode mode = Mode::None, float scaleDelta = 0.0f) {
        EggDropBasketConfig config;
        config.targetContentsN = target;
        config.bonusBasketMode = mode;
        config.randomScaleDelta = scaleDelta;
        // Player 1 here is the second player, counting from 0; the table checks that the index
        // comes back in the report.
        config.playerIndex = 1;
        return config;
    }

    engine::testing::TestEngine engine;
    // Two separate clip objects, because the table tells the sounds apart by comparing pointers.
    std::shared_ptr<engine::AudioClip> hasContents = engine::AudioClip::Create("has", std::vector<float>(480, 0.2f), 1, 48000);
    std::shared_ptr<engine::AudioClip> noContents = engine::AudioClip::Create("none", std::vector<float>(480, 0.2f), 1, 48000);
    engine::BoxCollider2D* boundary = nullptr;
    std::vector<engine::CircleCollider2D*> eggs;
    std::vector<EggDropResult> results;
};

// One line of the table: what the basket asks for and catches, and what its report must then hold.
struct BasketRow {
    int target;
    int caught;
    Mode mode;
    int points;   // after the rule's rounding of share x 50
    int clip;     // 0 none, 1 has-contents, 2 no-contents
    int repeats;
};

TEST_F(EggDropBasketTest, BasketTableGivesShareSoundAndRepeatsAndTheRuleRoundsThePoints) {
    // An exact catch gives a share of 0.5 per egg asked for, times 1.75 for Medium or 2.5 for
    // High: one egg with High is 1.25, and 1.25 x 50 = 62.5 becomes 62. An empty basket that asked
    // for none gives 0.2 before the bonus. Too few or too many eggs give 0, except that any egg in
    // a basket asking for none gives -0.1, or -5 points, whatever the bonus. Repeats follow the
    // target, even when nothing is earned.
    const std::vector<BasketRow> rows{
        {2, 2, Mode::None, 50, 1, 2},   {2, 2, Mode::Medium, 88, 1, 2}, {2, 2, Mode::High, 125, 1, 2},
        {2, 1, Mode::High, 0, 0, 2},    {2, 3, Mode::None, 0, 0, 2},    {1, 1, Mode::None, 25, 1, 1},
        {1, 1, Mode::Medium, 44, 1, 1}, {1, 1, Mode::High, 62, 1, 1},   {1, 0, Mode::None, 0, 0, 1},
        {1, 2, Mode::Medium, 0, 0, 1},  {0, 0, Mode::None, 10, 2, 1},   {0, 0, Mode::Medium, 18, 2, 1},
        {0, 0, Mode::High, 25, 2, 1},   {0, 1, Mode::High, -5, 0, 1},   {0, 2, Mode::None, -5, 0, 1},
    };
    for (const BasketRow& row : rows) {
        results.clear();
        eggs.clear();
        EggDropBasketBehaviour& basket = MakeBasket(Config(row.target, row.mode));
        // MakeBasket provides three eggs, so a row can have at most three caught.
        for (int i = 0; i < row.caught; ++i) basket.HandleObjectCollidedOrTriggered(*eggs[static_cast<size_t>(i)]);
        basket.OnCollideWithDestructiveBoundary(*boundary);
        const std::string what = "target " + std::to_string(row.target) + " caught " + std::to_string(row.caught) +
                                 " mode " + std::to_string(static_cast<int>(row.mode));
        ASSERT_EQ(results.size(), 1u) << what;
        EXPECT_EQ(EggDropGameRule::PointsForShare(results[0].percentageOfMaxScoreAwarded), row.points) << what;
        EXPECT_EQ(results[0].awardAudioClip, row.clip == 1 ? hasContents : row.clip == 2 ? noContents : nullptr) << what;
        EXPECT_EQ(results[0].audioRepeatCount, row.repeats) << what;
        EXPECT_EQ(results[0].playerIndex, 1) << what;
        EXPECT_FLOAT_EQ(results[0].position.x, -3.0f) << what;
    }
}

TEST_F(EggDropBasketTest, RoundingIsToTheNearestWithHalvesToEven) {
    // Halves go to the even neighbour: 0.03 is 1.5 and becomes 2, 0.05 is 2.5 and also becomes 2.
    // This relies on multiplying in float. As a float, 0.05 lies slightly above its decimal value;
    // times 50 it rounds to exactly 2.5 in float, but stays above 2.5 in double and would become
    // 3.
    const std::vector<std::pair<float, int>> shares{
        {0.875f, 44}, {1.25f, 62}, {1.75f, 88}, {0.5f, 25}, {-0.1f, -5}, {0.2f, 10}, {0.35f, 18}, {0.0f, 0},
        {0.01f, 0},   {0.03f, 2},  {0.05f, 2},  {0.07f, 4},
    };
    for (const auto& [share, points] : shares) EXPECT_EQ(EggDropGameRule::PointsForShare(share), points) << share;
}

TEST_F(EggDropBasketTest, TheSameEggCountsOnceAndTheNumberShowsGreenOnlyWhenExact) {
    EggDropBasketBehaviour& basket = MakeBasket(Config(1));
    EXPECT_EQ(basket.mCountText->text, "1");
    basket.HandleObjectCollidedOrTriggered(*eggs[0]);
    // A repeated contact with the same egg must change neither the count nor the list of attached
    // eggs.
    basket.HandleObjectCollidedOrTriggered(*eggs[0]);
    EXPECT_EQ(basket.numberOfContents, 1);
    EXPECT_EQ(basket.attachedEggs.size(), 1u);
    EXPECT_EQ(basket.mCountText->style.color, kGreen);
    basket.HandleObjectCollidedOrTriggered(*eggs[1]);
    EXPECT_EQ(basket.numberOfContents, 2);
    EXPECT_EQ(basket.mCountText->style.color, kRed) << "too many";

    // Loads a new scene and refills eggs, so from here on the first basket must not be used and
    // eggs[2] belongs to the new one.
    EggDropBasketBehaviour& empty = MakeBasket(Config(0));
    EXPECT_EQ(empty.mCountText->text, "0");
    EXPECT_EQ(empty.mCountText->style.color, kGreen) << "asking for none is met from the start";
    empty.HandleObjectCollidedOrTriggered(*eggs[2]);
    EXPECT_EQ(empty.mCountText->style.color, kRed);
}

TEST_F(EggDropBasketTest, OnlyEnabledEggsCount) {
    EggDropBasketBehaviour& basket = MakeBasket(Config(1));
    // Three reasons to refuse an egg, each tried with a different one so that the rule against
    // counting an egg twice cannot hide a failure: wrong tag, egg collider off, basket collider
    // off. The basket's collider comes last because switching it off would affect the other two
    // cases.
    eggs[0]->gameObject().SetTag("Rock");
    basket.HandleObjectCollidedOrTriggered(*eggs[0]);
    eggs[1]->SetEnabled(false);
    basket.HandleObjectCollidedOrTriggered(*eggs[1]);
    basket.mCollider->SetEnabled(false);
    basket.HandleObjectCollidedOrTriggered(*eggs[2]);
    EXPECT_EQ(basket.numberOfContents, 0);
}

TEST_F(EggDropBasketTest, ReportsOnceRemovesItsEggsAtOnceAndItselfOneSecondLater) {
    EggDropBasketBehaviour& basket = MakeBasket(Config(2));
    // A Ref turns false once its object is destroyed, whereas a plain pointer would dangle. They
    // have to be taken while the objects still exist.
    engine::Ref<engine::GameObject> basketObject(&basket.gameObject());
    engine::Ref<engine::GameObject> first(&eggs[0]->gameObject()), second(&eggs[1]->gameObject()),
        other(&eggs[2]->gameObject());
    basket.HandleObjectCollidedOrTriggered(*eggs[0]);
    basket.HandleObjectCollidedOrTriggered(*eggs[1]);
    basket.OnCollideWithDestructiveBoundary(*boundary);
    basket.OnCollideWithDestructiveBoundary(*boundary);
    EXPECT_EQ(results.size(), 1u) << "a second boundary contact reports nothing";
    // The basket lives on for a second after reporting, and with this pair ignored it can pass
    // through the boundary meanwhile.
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*basket.mCollider, *boundary));
    engine.RunFrames(1);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(other) << "an egg it did not catch stays";
    // Counts on the default frame step: 1 + 54 = 55 frames must fall short of one second, and the
    // ten that follow must pass it.
    engine.RunFrames(54);
    EXPECT_TRUE(basketObject) << "still there before one second";
    engine.RunFrames(10);
    EXPECT_FALSE(basketObject);
}

TEST_F(EggDropBasketTest, BasketsPassThroughEachOtherButNotThroughOtherThings) {
    EggDropBasketBehaviour& basket = MakeBasket(Config(1));
    engine::GameObject& twin = engine.scenes().GetActiveScene()->CreateGameObject("Twin");
    // The twin has the tag but no EggDropBasketBehaviour, so the tag alone must be enough for it
    // to be treated as a basket.
    twin.SetTag("Basket");
    auto& twinShape = twin.AddComponent<engine::BoxCollider2D>();
    engine::GameObject& wall = engine.scenes().GetActiveScene()->CreateGameObject("Wall");
    auto& wallShape = wall.AddComponent<engine::BoxCollider2D>();
    for (engine::BoxCollider2D* other : {&twinShape, &wallShape}) {
        engine::Collision2D collision;
        // Filled in from the basket's side: otherCollider is its own shape and collider is the
        // thing it met.
        collision.otherCollider = basket.mCollider.get();
        collision.collider = other;
        collision.gameObject = &other->gameObject();
        basket.OnContactBegan2D(collision);
    }
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*basket.mCollider, twinShape));
    EXPECT_FALSE(engine::Physics2D::GetIgnoreCollision(*basket.mCollider, wallShape));
}

TEST_F(EggDropBasketTest, SizeComesFromTheScaleChange) {
    EggDropBasketBehaviour& basket = MakeBasket(Config(1, Mode::None, -0.3f));
    engine.RunFrames(1);
    EXPECT_NEAR(basket.transform().localScale().x, 1.45f, 1e-5f);
    EXPECT_NEAR(basket.transform().localScale().y, 1.45f, 1e-5f);
    // Expects 0.5 + 1.75 x 0.2 = 0.85. The function is called directly, so no egg has to be caught
    // first.
    EXPECT_NEAR(basket.CalculatePercentOfMaxScore(0.5f), 0.5f + (1.0f + 0.75f) * 0.2f, 1e-5f);
}

TEST(EggDropBasketConfigTest, RandomDescriptionsFollowTheProbabilitiesAndTheTwoEggSwitch) {
    // A fixed seed makes the draws the same on every run, so the frequency checks below cannot
    // fail by chance now and then.
    engine::Random::InitState(1234);
    for (bool multiple : {false, true}) {
        EggDropGameRuleConfig ruleConfig;
        ruleConfig.enableMultipleEggsRequired = multiple;
        int none = 0, high = 0, medium = 0, two = 0;
        const int draws = 4000;
        for (int i = 0; i < draws; ++i) {
            const EggDropBasketConfig c = EggDropBasketBehaviour::GenerateConfig(42.0, ruleConfig);
            ASSERT_GE(c.randomScaleDelta, -0.4f);
            ASSERT_LE(c.randomScaleDelta, 0.4f);
            ASSERT_EQ(c.playerIndex, 0);
            ASSERT_EQ(c.gameProjectedEndTime, 42.0);
            // With the switch on, size decides between one egg and two: a scale change of 0.2 or
            // more asks for two, a smaller one for one. Baskets asking for none can have either
            // size.
            if (c.targetContentsN == 2) {
                ++two;
                ASSERT_GE(c.randomScaleDelta, 0.2f) << "only large baskets ask for two";
            }
            if (c.targetContentsN == 1 && multiple) ASSERT_TRUE(c.randomScaleDelta < 0.2f);
            // Each comparison adds 0 or 1 to its counter.
            none += c.targetContentsN == 0;
            high += c.bonusBasketMode == Mode::High;
            medium += c.bonusBasketMode == Mode::Medium;
        }
        // With 4000 draws a frequency of 0.1 has a standard deviation of about 0.005, so a margin
        // of 0.02 is roughly four of them. Fewer draws would need wider margins.
        EXPECT_NEAR(none / double(draws), 0.1, 0.02);
        EXPECT_NEAR(high / double(draws), 0.1, 0.02);
        EXPECT_NEAR(medium / double(draws), 0.2, 0.025);
        if (multiple) {
            // Sizes span 0.8, from -0.4 to 0.4, and the large ones take the top 0.2 of it, a
            // quarter. A tenth of all baskets ask for none, which leaves 0.9 x 0.25 = 0.225, or
            // about 900 of 4000.
            EXPECT_NEAR(two / double(draws), 0.9 * 0.25, 0.03) << "a quarter of the sizes are large";
        } else {
            EXPECT_EQ(two, 0) << "no basket asks for two eggs with the switch off";
        }
    }
}

}  // namespace
}  // namespace Fizzmoor::EggDrop
