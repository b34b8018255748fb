/*
 * Checks the shooter by firing it in a small scene without gravity and reading the arrows'
 * velocities back as angles and speeds. The fixture owns the scene and counts normal shot events;
 * its helpers add blast entries, collect arrows and clear them between shots. Game time moves only
 * through RunFrames, so cooldown checks are a matter of counting frames of 0.02 s.
 */
#include "minigames/archery/UpProjectileShooter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Fizzmoor::Archery {
namespace {

constexpr double kUpProjectileShooterStep = 0.02;
// An impulse divided by this mass is the arrow's speed, so a force of 2 gives 4 units per second.
constexpr float kArrowMass = 0.5f;

class UpProjectileShooterTest : public ::testing::Test {
protected:
    UpProjectileShooterTest() {
        // Physics settings are static and outlive a test, so they are reset before and after to
        // keep the zero gravity from leaking into other tests.
        engine::Physics2D::ResetSettings();
        engine::Physics2D::SetGravity({0.0f, 0.0f});
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& bow = scene.CreateGameObject("Bow");
            bow.transform().SetPosition({2.0f, 1.0f, 0.0f});
            shooter = &bow.AddComponent<UpProjectileShooter>();
            shooter->projectile = engine::Prefab{"Arrow", [](engine::GameObject& root) {
                auto& body = root.AddComponent<engine::Rigidbody2D>();
                body.SetMass(kArrowMass);
                body.SetGravityScale(0.0f);
            }};
            shooter->onShootNormal.Add([this] { ++normalShots; });
        });
    }
    ~UpProjectileShooterTest() override { engine::Physics2D::ResetSettings(); }

    std::vector<engine::Rigidbody2D*> Arrows() {
        std::vector<engine::Rigidbody2D*> arrows;
        for (auto* body : engine.scenes().FindAll<engine::Rigidbody2D>(true)) {
            if (body->gameObject().name() == "Arrow") arrows.push_back(body);
        }
        return arrows;
    }

    // The arrows' flight directions in degrees from straight up (counter-clockwise positive),
    // smallest first, and their speeds.
    std::vector<float> Directions() {
        // Steps a frame before reading, so the launch shows in the velocities. This also moves
        // game time on by 0.02 s, which counts towards a cooldown.
        engine.RunFrames(1, kUpProjectileShooterStep);
        std::vector<float> degrees;
        for (auto* arrow : Arrows()) {
            const glm::vec2 v = arrow->velocity();
            // Negating x makes left positive: straight up (0, 1) gives 0 and left (-1, 0) gives
            // 90.
            degrees.push_back(glm::degrees(std::atan2(-v.x, v.y)));
        }
        // Sorting frees the comparison from the order in which the bodies are found.
        std::sort(degrees.begin(), degrees.end());
        return degrees;
    }

    // Arrows must go before the next shot is measured, or Directions would report old and new ones
    // together.
    void ClearArrows() {
        for (auto* arrow : Arrows()) engine::DestroyImmediate(&arrow->gameObject());
    }

    // Appends to the unsorted list only; the next blast shot notices the changed size and sorts
    // again. The counter behind `raised` must outlive the shots that raise the event, and null
    // leaves the entry without an event.
    void Blast(float threshold, int arrows, int* raised) {
        UpProjectileShooter::BlastModeConfig entry;
        entry.threshold = threshold;
        entry.numberOfProjectiles = arrows;
        if (raised) {
            entry.onShootOverride = std::make_shared<engine::Event<>>();
            entry.onShootOverride->Add([raised] { ++*raised; });
        }
        shooter->blastModeConfigs.push_back(entry);
    }

    engine::testing::TestEngine engine;
    UpProjectileShooter* shooter = nullptr;
    int normalShots = 0;
};

void ExpectAngles(const std::vector<float>& actual, const std::vector<float>& expected) {
    // A size mismatch returns from this helper before the loop could index past the shorter list;
    // the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 0.05f) << i;
}

TEST_F(UpProjectileShooterTest, TheFanIsNotCentredOnTheUpDirection) {
    struct Case {
        float between;
        int count;
        std::vector<float> angles;
    };
    // An odd count ends at 0: 5 arrows at 10 start at -40. An even count starts half the count
    // back: 4 at 15 start at -30 and end one step past up. A count of 0 gives no angles.
    for (const Case& c : {Case{15, 1, {0}}, Case{15, 2, {-15, 0}}, Case{15, 3, {-30, -15, 0}}, Case{15, 4, {-30, -15, 0, 15}},
                          Case{10, 5, {-40, -30, -20, -10, 0}}, Case{15, 0, {}}}) {
        SCOPED_TRACE(c.count);
        ExpectAngles(UpProjectileShooter::FanAngles(c.between, c.count), c.angles);
    }
}

TEST_F(UpProjectileShooterTest, AShotFliesAlongTheShootersUpDirectionWithItsForce) {
    shooter->transform().SetRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
    shooter->launchForceMagnitude = 2.0f;
    shooter->Fire();
    EXPECT_EQ(normalShots, 1);
    ExpectAngles(Directions(), {20.0f});
    ASSERT_EQ(Arrows().size(), 1u);
    EXPECT_NEAR(glm::length(Arrows()[0]->velocity()), 2.0f / kArrowMass, 1e-3f);
    ClearArrows();
    // 200 frames are 4 s, longer than the default cooldown of 3 s, so the next shot is let
    // through.
    engine.RunFrames(200, kUpProjectileShooterStep);
    // The force is the impulse itself, not a multiple of launchForceMagnitude.
    shooter->FireWithForceMultiplier(3.0f);
    EXPECT_EQ(normalShots, 2);
    engine.RunFrames(1, kUpProjectileShooterStep);
    ASSERT_EQ(Arrows().size(), 1u);
    EXPECT_NEAR(glm::length(Arrows()[0]->velocity()), 3.0f / kArrowMass, 1e-3f);
    const glm::vec3 at = Arrows()[0]->transform().position();
    // A force of 3 gives speed 6, so one 0.02 s step covers 0.12 units; leaning 20 degrees left
    // moves x from 2 to about 1.96.
    EXPECT_NEAR(at.x, 2.0f - std::sin(glm::radians(20.0f)) * 6.0f * static_cast<float>(kUpProjectileShooterStep), 0.02f) << "from the bow";
}

TEST_F(UpProjectileShooterTest, BlastEntriesPickTheFanByForce) {
    int fiveEvents = 0;
    int tenEvents = 0;
    shooter->enableBlastMode = true;
    // With a cooldown of 0 the elapsed time is never below it, so shots can follow at once.
    shooter->cooldown = 0.0f;
    Blast(5.0f, 3, &fiveEvents);
    Blast(10.0f, 5, &tenEvents);
    struct Case {
        float force;
        std::vector<float> angles;
        int five;
        int ten;
    };
    // The event counts add up over the cases. A force of 2 reaches neither threshold, so one arrow
    // flies and no count changes; a force of 10 equals its threshold and still selects the fan of
    // five.
    for (const Case& c : {Case{12, {-60, -45, -30, -15, 0}, 0, 1}, Case{7, {-30, -15, 0}, 1, 1}, Case{2, {0}, 1, 1},
                          Case{10, {-60, -45, -30, -15, 0}, 1, 2}}) {
        SCOPED_TRACE(c.force);
        shooter->FireWithForceMultiplier(c.force);
        ExpectAngles(Directions(), c.angles);
        EXPECT_EQ(fiveEvents, c.five);
        EXPECT_EQ(tenEvents, c.ten);
        EXPECT_EQ(normalShots, 0) << "a blast never raises the normal shot event";
        ClearArrows();
    }
}

TEST_F(UpProjectileShooterTest, BlastEdgesFireAtLeastOneArrow) {
    shooter->enableBlastMode = true;
    shooter->cooldown = 0.0f;
    // Blast mode without entries: a normal single shot.
    shooter->FireWithForceMultiplier(4.0f);
    ExpectAngles(Directions(), {0.0f});
    EXPECT_EQ(normalShots, 1);
    ClearArrows();
    // An entry of 0 arrows fires one, and raises its event.
    int raised = 0;
    Blast(1.0f, 0, &raised);
    shooter->FireWithForceMultiplier(4.0f);
    ExpectAngles(Directions(), {0.0f});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(normalShots, 1);
    ClearArrows();
    // Entries of the same threshold: the first in the list wins.
    int second = 0;
    shooter->blastModeConfigs.clear();
    Blast(3.0f, 2, &raised);
    Blast(3.0f, 4, &second);
    // Rebuilds the sorted copy from the replaced list. The sort is stable, so of the two entries
    // at 3 the one with 2 arrows stays in front and gives -15 and 0.
    shooter->OnCreated();
    shooter->FireWithForceMultiplier(3.0f);
    ExpectAngles(Directions(), {-15.0f, 0.0f});
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(second, 0);
}

TEST_F(UpProjectileShooterTest, ACallWithinTheCooldownDoesNothingWhicheverOperationShot) {
    shooter->enableBlastMode = true;
    // A threshold of 0 catches both forces used below, and without an event of its own the fan
    // leaves the normal count alone.
    Blast(0.0f, 3, nullptr);
    // Fire ignores the blast entries even in blast mode, so this is one arrow and one normal
    // event.
    shooter->Fire();
    engine.RunFrames(149, kUpProjectileShooterStep);  // 2.98 s
    shooter->FireWithForceMultiplier(5.0f);
    shooter->Fire();
    EXPECT_EQ(Arrows().size(), 1u);
    EXPECT_EQ(normalShots, 1);
    engine.RunFrames(2, kUpProjectileShooterStep);  // 3.02 s
    shooter->FireWithForceMultiplier(5.0f);
    // The first arrow is still alive, so the fan of three brings the count to 4.
    EXPECT_EQ(Arrows().size(), 4u) << "a fan of three after 3 s";
    // Only 2 s have passed since the fan, so its cooldown still blocks the next shot.
    engine.RunFrames(100, kUpProjectileShooterStep);
    shooter->Fire();
    EXPECT_EQ(Arrows().size(), 4u) << "the fan counts as one shot";
}

}  // namespace
}  // namespace Fizzmoor::Archery
