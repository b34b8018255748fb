/*
 * Drives one LionHead through its cycle without the full scene: the tests call the mouth's and the
 * edible lettuce's overlap handlers directly and change hit points by hand. The fixture builds a
 * lion with mouth, boundary, teeth, nest area and an unrelated cheek collider, and counts the
 * catch and eaten events. Effects on state are checked at once, while destroyed objects are looked
 * for only after another frame has run.
 */
#include "minigames/lettucelion/LionHead.h"

#include "buildingblocks/contactevents/Collider2DForwarder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/scores/HealthPoints.h"
#include "minigames/lettucelion/LettuceEdibleBehaviour.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace Fizzmoor::LettuceLion {
namespace {

// Short frames let the tests look just before and just after the 1.5 s release.
constexpr double kFrame = 0.01;

using Fizzmoor::Common::HealthPoints;

class LionHeadTest : public ::testing::Test {
protected:
    LionHeadTest() {
        // Physics settings are global, so they are reset both here and in the destructor to keep
        // one test's gravity out of another.
        engine::Physics2D::ResetSettings();
        // Without gravity a lettuce stays where it was made and leaves the nest only when a test
        // says so.
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& head = scene.CreateGameObject("Lion");
            engine::GameObject& mouthObject = scene.CreateGameObject("Mouth", &head);
            mouthObject.AddComponent<engine::CircleCollider2D>().SetIsTrigger(true);
            mouth = &mouthObject.AddComponent<Fizzmoor::Common::Collider2DForwarder>();
            boundary = &scene.CreateGameObject("Boundary", &head);
            // A position away from the origin shows that the edible lettuce is really placed at
            // the boundary, since an unplaced one would not match.
            boundary->transform().SetPosition({0.5f, 4.0f, 0.0f});
            teeth = &scene.CreateGameObject("Teeth", &head);
            engine::GameObject& nestObject = scene.CreateGameObject("NestArea", &head);
            nestObject.SetTag(LettuceEdibleBehaviour::kNestTag);
            nest = &nestObject.AddComponent<engine::CircleCollider2D>();
            nest->SetIsTrigger(true);
            engine::GameObject& otherObject = scene.CreateGameObject("Cheek", &head);
            cheek = &otherObject.AddComponent<engine::CircleCollider2D>();
            lion = &head.AddComponent<LionHead>();
            lion->mouthTarget = mouth;
            lion->lettuceBoundary = boundary;
            lion->teeth = teeth;
            // A minimal edible lettuce: hit points plus the behaviour that points to them, which
            // are the two things LionHead subscribes to.
            lion->lettuceTemplate = engine::Prefab{"EdibleLettuce", [](engine::GameObject& root) {
                auto& health = root.AddComponent<HealthPoints>();
                // Three hit points let a test take two without a death and then finish with one.
                health.maximumHealth = 3;
                root.AddComponent<LettuceEdibleBehaviour>().healthPoints = &health;
            }};
            lion->onCaptureLettuce.Add([this] { ++captures; });
            lion->onLettuceEaten.Add([this] { ++eaten; });
        });
        // One frame lets the lion start, which subscribes it to the mouth and hides the boundary
        // and teeth.
        engine.RunFrames(1, kFrame);
    }
    ~LionHeadTest() override { engine::Physics2D::ResetSettings(); }

    // A flying lettuce: a root with a leaf child whose collider carries `tag`.
    engine::Collider2D& Flying(const char* tag) {
        engine::Scene& scene = *lion->gameObject().scene();
        engine::GameObject& root = scene.CreateGameObject("FlyingLettuce");
        // The 0.4 rad turn is there to be recognised on the edible lettuce, which takes over the
        // flying one's rotation.
        root.transform().SetRotation(glm::angleAxis(0.4f, glm::vec3(0.0f, 0.0f, 1.0f)));
        // The tag and collider are on the child, so a catch has to find the root to remove the
        // whole lettuce.
        engine::GameObject& leaf = scene.CreateGameObject("Leaf", &root);
        leaf.SetTag(tag);
        return leaf.AddComponent<engine::CircleCollider2D>();
    }

    int FlyingCount() {
        int count = 0;
        // Leaves are counted, not roots, so a count of zero also proves that the children went
        // with their parent.
        for (auto* collider : engine.scenes().FindAll<engine::CircleCollider2D>(true)) {
            if (collider->gameObject().name() == "Leaf") ++count;
        }
        return count;
    }

    void RunFor(double seconds) {
        // The small tolerance stops rounding in the summed frame times from adding an extra frame.
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() < end - 1e-9) engine.RunFrames(1, kFrame);
    }

    // Null while no lettuce is in the mouth, so tests assert on it before use or call it only
    // after a catch.
    LettuceEdibleBehaviour* Edible() {
        engine::GameObject* lettuce = lion->currentLettuce();
        return lettuce ? lettuce->GetComponent<LettuceEdibleBehaviour>() : nullptr;
    }

    engine::testing::TestEngine engine;
    LionHead* lion = nullptr;
    Fizzmoor::Common::Collider2DForwarder* mouth = nullptr;
    engine::GameObject* boundary = nullptr;
    engine::GameObject* teeth = nullptr;
    engine::CircleCollider2D* nest = nullptr;
    engine::CircleCollider2D* cheek = nullptr;
    int captures = 0;
    int eaten = 0;
};

TEST_F(LionHeadTest, AtStartTheMouthIsOpenAndEmpty) {
    EXPECT_EQ(lion->state, LionHead::State::Waiting);
    EXPECT_FALSE(boundary->activeSelf());
    EXPECT_FALSE(teeth->activeSelf());
}

TEST_F(LionHeadTest, ABallInTheMouthIsCaughtAndReplacedByAnEdibleLettuce) {
    engine::Collider2D& flying = Flying(LionHead::kBallTag);
    mouth->OnOverlapBegan2D(flying);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(lion->state, LionHead::State::Eating);
    EXPECT_TRUE(boundary->activeSelf());
    EXPECT_TRUE(teeth->activeSelf());
    ASSERT_NE(Edible(), nullptr);
    EXPECT_EQ(lion->currentLettuce()->transform().position(), glm::vec3(0.5f, 4.0f, 0.0f));
    EXPECT_NEAR(glm::angle(lion->currentLettuce()->transform().rotation()), 0.4f, 1e-5f);
    // The flying lettuce is looked for only after a frame, once its destruction has been carried
    // out.
    engine.RunFrames(1, kFrame);
    EXPECT_EQ(FlyingCount(), 0) << "the whole flying lettuce is gone";
    EXPECT_FALSE(lion->lastTouchedLettuce);
}

TEST_F(LionHeadTest, OnlyBallsAreCaughtAndNothingWhileEating) {
    // The lion is still waiting here, so the tag alone turns this object away.
    mouth->OnOverlapBegan2D(Flying("Untagged"));
    EXPECT_EQ(captures, 0);
    mouth->OnOverlapBegan2D(Flying(LionHead::kBallTag));
    // This one has the right tag and is refused only because the first catch has already set the
    // state to Eating.
    mouth->OnOverlapBegan2D(Flying(LionHead::kBallTag));
    engine.RunFrames(1, kFrame);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(FlyingCount(), 2) << "the plain object and the second ball fly on";
    EXPECT_EQ(engine.scenes().FindAll<LettuceEdibleBehaviour>(false).size(), 1u);
}

TEST_F(LionHeadTest, TheBoundaryHoldsTheLettuceForOnePointFiveSecondsThenOnlyTheTeeth) {
    mouth->OnOverlapBegan2D(Flying(LionHead::kBallTag));
    // 1.48 s is just short of the 1.5 s hold; the next 0.04 s brings the total to 1.52 s, just
    // past it.
    RunFor(1.48);
    EXPECT_TRUE(boundary->activeSelf());
    RunFor(0.04);
    EXPECT_FALSE(boundary->activeSelf());
    EXPECT_TRUE(teeth->activeSelf());
    EXPECT_EQ(lion->state, LionHead::State::Eating);
}

TEST_F(LionHeadTest, EatingTheLettuceScoresAndTheLionWaitsAgain) {
    mouth->OnOverlapBegan2D(Flying(LionHead::kBallTag));
    LettuceEdibleBehaviour* edible = Edible();
    ASSERT_NE(edible, nullptr);
    // Two of three hit points go, so the lettuce is still being eaten; the next single point
    // brings the death event.
    edible->healthPoints->UpdateHP(-2);
    EXPECT_EQ(eaten, 0);
    edible->healthPoints->UpdateHP(-1);
    EXPECT_EQ(eaten, 1);
    EXPECT_EQ(lion->state, LionHead::State::Waiting);
    EXPECT_FALSE(boundary->activeSelf());
    EXPECT_FALSE(teeth->activeSelf());
    // Its leaving the mouth area afterwards does nothing.
    edible->OnOverlapEnded2D(*nest);
    engine.RunFrames(1, kFrame);
    EXPECT_TRUE(engine.scenes().FindAll<LettuceEdibleBehaviour>(false).empty());
    // The next ball is caught again.
    mouth->OnOverlapBegan2D(Flying(LionHead::kBallTag));
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(lion->state, LionHead::State::Eating);
}

TEST_F(LionHeadTest, ALettuceFallingOutOfTheMouthIsLostWithoutPoints) {
    mouth->OnOverlapBegan2D(Flying(LionHead::kBallTag));
    LettuceEdibleBehaviour* edible = Edible();
    ASSERT_NE(edible, nullptr);
    // Leaving a collider without the nest tag must not end the meal.
    edible->OnOverlapEnded2D(*cheek);
    EXPECT_EQ(lion->state, LionHead::State::Eating) << "only the nest area counts";
    // The lettuce still has all its hit points, so this ending can come only from leaving the
    // nest.
    edible->OnOverlapEnded2D(*nest);
    EXPECT_EQ(lion->state, LionHead::State::Waiting);
    EXPECT_EQ(eaten, 0);
    EXPECT_FALSE(teeth->activeSelf());
    engine.RunFrames(1, kFrame);
    EXPECT_TRUE(engine.scenes().FindAll<LettuceEdibleBehaviour>(false).empty());
}

TEST_F(LionHeadTest, AnEarlierCatchesReleaseDoesNotDropTheNextLettuceEarly) {
    mouth->OnOverlapBegan2D(Flying(LionHead::kBallTag));
    RunFor(0.5);
    // All three points at once end the first meal at 0.5 s, while its release is still pending for
    // 1.5 s.
    Edible()->healthPoints->UpdateHP(-3);
    RunFor(0.5);
    mouth->OnOverlapBegan2D(Flying(LionHead::kBallTag));
    // The second catch is at 1.0 s, so this reaches 1.6 s: the first release has fired, but the
    // second lettuce has been held for only 0.6 s.
    RunFor(0.6);
    EXPECT_TRUE(boundary->activeSelf()) << "the first catch's release comes 0.5 s into the second";
    // Now at 2.6 s, past the second catch's own release at 2.5 s.
    RunFor(1.0);
    EXPECT_FALSE(boundary->activeSelf());
}

}  // namespace
}  // namespace Fizzmoor::LettuceLion
