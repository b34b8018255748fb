/*
 * Checks which contact and overlap callbacks reach game objects, with what data and when, and that
 * the world survives scene changes made inside them. ContactLog components record each hook by
 * name as the steps run, and the tests filter the entries with Of() afterwards. Positions are
 * compared as well, because a missing callback alone does not prove that a body passed through.
 * Pointers taken inside a Build lambda are used after it returns, so they hold only while their
 * objects live.
 */
#include "engine/physics2d/tests/PhysicsTestScene.h"

#include "engine/core/LayerMask.h"
#include "engine/physics2d/PhysicsWorld2D.h"
#include "engine/physics2d/PlatformEffector2D.h"

namespace engine::testing {
namespace {

using ContactCallbacksTest = PhysicsTest;

// The two cases lie on either side of the threshold of 5: a fall of 0.4 ends at about 2.8 m/s and
// one of 4 at about 8.9 m/s.
struct Drop {
    const char* name;
    float height;  // of the box's bottom above the ground's top
    bool aboveThreshold;
};

class ContactImpulseTest : public PhysicsTest, public ::testing::WithParamInterface<Drop> {};

// A game scores the first point's impulse against 5 (a 1 kg ball: one point, the impulse is the speed).
TEST_P(ContactImpulseTest, ContactBeginCarriesTheImpulseOfTheStepsSolve) {
    constexpr float kThreshold = 5.0f;
    ContactLog* ballLog = nullptr;
    ContactLog* groundLog = nullptr;
    Build([&](Scene& scene) {
        groundLog = &Ground(scene).AddComponent<ContactLog>();
        GameObject& ball = scene.CreateGameObject("Ball");
        // The ground top is at 0.5 and the radius is 0.5, so this centre leaves the ball's lowest
        // point exactly `height` above the ground.
        ball.transform().SetPosition({0, 1.0f + GetParam().height, 0});
        ball.AddComponent<Rigidbody2D>();
        ball.AddComponent<CircleCollider2D>().SetRadius(0.5f);
        ballLog = &ball.AddComponent<ContactLog>();
    });
    Steps(120);
    auto began = ballLog->Of("began");
    ASSERT_EQ(began.size(), 1u);
    const Collision2D& hit = began[0].collision;
    EXPECT_EQ(hit.gameObject->name(), "Ground");
    EXPECT_TRUE(hit.enabled);
    ASSERT_EQ(hit.contactCount(), 1);
    float total = 0.0f;
    for (const ContactPoint2D& point : hit.contacts) {
        EXPECT_NEAR(point.normal.y, 1.0f, 1e-4f) << "points from the ground towards the box";
        EXPECT_NEAR(point.point.y, 0.5f, 0.05f);
        total += point.normalImpulse;
    }
    // Speed after a free fall from rest. With a mass of 1 kg the stopping impulse has the same
    // number; the margin allows for motion advancing in whole steps.
    const float speed = std::sqrt(2.0f * 9.81f * GetParam().height);
    EXPECT_NEAR(total, speed, speed * 0.2f) << "the impulse stops a 1 kg box";
    EXPECT_EQ(hit.GetContact(0).normalImpulse > kThreshold, GetParam().aboveThreshold);
    // Measured as the other side's velocity minus the ball's own: 0 - (-speed) = +speed.
    EXPECT_NEAR(hit.relativeVelocity.y, speed, speed * 0.1f) << "the ground meets the ball from below";

    auto groundBegan = groundLog->Of("began");
    ASSERT_EQ(groundBegan.size(), 1u) << "both sides hear of it";
    EXPECT_EQ(groundBegan[0].collision.gameObject->name(), "Ball");
    // Each side gets the normal pointing towards itself, so the ground sees it flipped while the
    // impulse stays the same.
    EXPECT_NEAR(groundBegan[0].collision.GetContact(0).normal.y, -1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(groundBegan[0].collision.GetContact(0).normalImpulse, hit.GetContact(0).normalImpulse);
    EXPECT_FALSE(ballLog->Of("stay").empty()) << "resting contact stays";
    EXPECT_TRUE(ballLog->Of("ended").empty());
}

INSTANTIATE_TEST_SUITE_P(Heights, ContactImpulseTest,
                         ::testing::Values(Drop{"Low", 0.4f, false}, Drop{"High", 4.0f, true}),
                         [](const ::testing::TestParamInfo<Drop>& info) { return std::string(info.param.name); });

TEST_F(ContactCallbacksTest, TriggerStayIsDeliveredEveryStepWhileOverlapping) {
    ContactLog* zoneLog = nullptr;
    ContactLog* ballLog = nullptr;
    GameObject* ball = nullptr;
    Build([&](Scene& scene) {
        GameObject& zone = scene.CreateGameObject("Zone");
        auto& box = zone.AddComponent<BoxCollider2D>();
        box.SetSize({1, 1});
        box.SetIsTrigger(true);
        zoneLog = &zone.AddComponent<ContactLog>();
        ball = &scene.CreateGameObject("Ball");
        ball->transform().SetPosition({-2, 0, 0});
        auto& body = ball->AddComponent<Rigidbody2D>();
        // Without gravity, and with drag left at 0, the ball keeps its 2 m/s. It first touches the
        // zone after (2 - 0.75) / 2 = 0.625 s and leaves it at 1.375 s.
        body.SetGravityScale(0.0f);
        body.SetVelocity({2, 0});
        ball->AddComponent<CircleCollider2D>().SetRadius(0.25f);
        ballLog = &ball->AddComponent<ContactLog>();
    });
    Steps(150);
    for (ContactLog* log : {zoneLog, ballLog}) {
        auto began = log->Of("overlapBegan");
        auto stays = log->Of("overlapStay");
        auto ended = log->Of("overlapEnded");
        ASSERT_EQ(began.size(), 1u);
        ASSERT_EQ(ended.size(), 1u);
        // From x = -0.75 to 0.75 at 2 m/s: 0.75 s of overlap.
        EXPECT_NEAR(ended[0].time - began[0].time, 0.75, 2 * kStep + 1e-9);
        ASSERT_FALSE(stays.empty());
        EXPECT_DOUBLE_EQ(stays.front().time, began[0].time) << "the first step included";
        for (size_t i = 1; i < stays.size(); ++i) EXPECT_NEAR(stays[i].time - stays[i - 1].time, kStep, 1e-9);
        // The step that reports the end delivers no stay, so the last stay is one step earlier.
        EXPECT_NEAR(stays.back().time, ended[0].time - kStep, 1e-9) << "every step until the end";
        EXPECT_TRUE(log->Of("began").empty()) << "triggers report overlaps, not contacts";
    }
    EXPECT_EQ(zoneLog->entries.front().other, "Ball");
    EXPECT_GT(ball->transform().position().x, 0.75f) << "a trigger does not stop the ball";
}

struct Ignore {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. It runs on the
    // finished scene, before the test's steps.
    void (*apply)(GameObject& box, GameObject& ground);
    bool passesThrough;
};

class IgnoredPairTest : public PhysicsTest, public ::testing::WithParamInterface<Ignore> {};

TEST_P(IgnoredPairTest, BoxPassesThroughOnlyWhenIgnored) {
    GameObject* box = nullptr;
    GameObject* ground = nullptr;
    ContactLog* log = nullptr;
    Build([&](Scene& scene) {
        ground = &Ground(scene);
        ground->SetLayer(8);
        box = &Box(scene, "Box", {0, 2});
        box->SetLayer(9);
        log = &box->AddComponent<ContactLog>();
    });
    GetParam().apply(*box, *ground);
    Steps(60);
    if (GetParam().passesThrough) {
        EXPECT_LT(box->transform().position().y, -1.0f);
        EXPECT_TRUE(log->entries.empty());
    } else {
        EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f);
        EXPECT_EQ(log->Of("began").size(), 1u);
    }
}

// The box is on layer 9 and the ground on 8, so ignoring 8 with 10 must still let it land. The
// untouched and the restored pair show that landing is the default and that ignoring can be
// undone.
INSTANTIATE_TEST_SUITE_P(
    Filters, IgnoredPairTest,
    ::testing::Values(
        Ignore{"NotIgnored", [](GameObject&, GameObject&) {}, false},
        Ignore{"PairIgnored",
               [](GameObject& box, GameObject& ground) {
                   Physics2D::IgnoreCollision(*box.GetComponent<Collider2D>(), *ground.GetComponent<Collider2D>());
               },
               true},
        Ignore{"PairIgnoredThenRestored",
               [](GameObject& box, GameObject& ground) {
                   Physics2D::IgnoreCollision(*box.GetComponent<Collider2D>(), *ground.GetComponent<Collider2D>());
                   Physics2D::IgnoreCollision(*box.GetComponent<Collider2D>(), *ground.GetComponent<Collider2D>(), false);
               },
               false},
        Ignore{"LayersIgnored", [](GameObject&, GameObject&) { Physics2D::IgnoreLayerCollision(8, 9); }, true},
        Ignore{"OtherLayersIgnored", [](GameObject&, GameObject&) { Physics2D::IgnoreLayerCollision(8, 10); }, false}),
    [](const ::testing::TestParamInfo<Ignore>& info) { return std::string(info.param.name); });

TEST_F(ContactCallbacksTest, IgnoringAPairWhileTouchingEndsTheContact) {
    GameObject* box = nullptr;
    GameObject* ground = nullptr;
    ContactLog* log = nullptr;
    Build([&](Scene& scene) {
        ground = &Ground(scene);
        box = &Box(scene, "Box", {0, 1.2f});
        log = &box->AddComponent<ContactLog>();
    });
    Steps(150);
    ASSERT_EQ(log->Of("began").size(), 1u);
    // A sleeping body does not move until it is woken, so ignoring the pair has to wake the box
    // too; otherwise it would stay hanging where the ground held it.
    ASSERT_TRUE(box->GetComponent<Rigidbody2D>()->IsSleeping()) << "a resting body must fall too";
    Physics2D::IgnoreCollision(*box->GetComponent<Collider2D>(), *ground->GetComponent<Collider2D>());
    // The arguments are swapped on purpose: an ignored pair has no order.
    EXPECT_TRUE(Physics2D::GetIgnoreCollision(*ground->GetComponent<Collider2D>(), *box->GetComponent<Collider2D>()));
    Steps(60);
    EXPECT_EQ(log->Of("ended").size(), 1u);
    EXPECT_LT(box->transform().position().y, -1.0f);
}

// Destroys its own object when the contact begins.
class SelfDestruct : public Component {
public:
    explicit SelfDestruct(bool immediate) : immediate_(immediate) {}
    void OnContactBegan2D(const Collision2D&) override {
        // Counted before the destruction, which takes this component's own object with it.
        ++hits;
        if (immediate_) DestroyImmediate(&gameObject());
        else Destroy(&gameObject());
    }
    int hits = 0;

private:
    bool immediate_;
};

class DestroyInCallbackTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DestroyInCallbackTest, ObjectDestroyedInItsOwnContactCallbackLeavesTheWorldSound) {
    Ref<GameObject> doomed;
    GameObject* survivor = nullptr;
    Build([&](Scene& scene) {
        Ground(scene);
        GameObject& box = Box(scene, "Doomed", {0, 2});
        box.AddComponent<SelfDestruct>(GetParam());
        // A second listener on the same object, so the destruction happens while another component
        // there also listens for the contact.
        box.AddComponent<ContactLog>();
        doomed = &box;
        // It has 3 units to fall and the doomed box only 1, so it is still in the air when the
        // other is destroyed. Its landing needs the later steps to work.
        survivor = &Box(scene, "Survivor", {3, 4});
    });
    Steps(60);
    EXPECT_FALSE(doomed) << "destroyed";
    EXPECT_NEAR(survivor->transform().position().y, 1.0f, 0.02f) << "the world kept stepping";
    EXPECT_EQ(test.log().Count(LogLevel::Error, ""), 0);
    EXPECT_EQ(test.unobservedFailures(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DestroyInCallbackTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Immediate" : "EndOfFrame");
                         });

TEST_F(ContactCallbacksTest, CallbacksAreDeliveredAfterTheStepInInstanceIdOrder) {
    std::vector<std::string> order;
    std::vector<ContactLog*> logs;
    Build([&](Scene& scene) {
        Ground(scene);
        for (int i = 0; i < 3; ++i) {
            // Equal heights make the three boxes land in the same step, so only the delivery order
            // decides the result. It is expected to match the order of creation.
            GameObject& box = Box(scene, "Box" + std::to_string(i), {static_cast<float>(i) * 2.0f, 1.5f});
            auto& log = box.AddComponent<ContactLog>();
            // The name is copied into the lambda because `box` is a local reference of the loop
            // body, while `order` outlives the steps and is captured by reference.
            log.onEntry = [&order, name = box.name()](const std::string& hook) {
                if (hook == "began") order.push_back(name);
            };
        }
    });
    Steps(60);
    EXPECT_EQ(order, (std::vector<std::string>{"Box0", "Box1", "Box2"}));
}

TEST_F(ContactCallbacksTest, OneWayPlatformLetsBodiesUpThroughAndHoldsThemOnTop) {
    GameObject* ball = nullptr;
    ContactLog* log = nullptr;
    Build([&](Scene& scene) {
        GameObject& platform = scene.CreateGameObject("Platform");
        platform.transform().SetPosition({0, 2, 0});
        auto& box = platform.AddComponent<BoxCollider2D>();
        box.SetSize({4, 0.2f});
        box.SetUsedByEffector(true);
        platform.AddComponent<PlatformEffector2D>().SetSurfaceArc(180.0f);
        ball = &scene.CreateGameObject("Ball");
        auto& body = ball->AddComponent<Rigidbody2D>();
        // Enough to clear the platform: without it in the way the ball would peak near 9 * 9 / (2
        // * 9.81) = 4.1, well above the top at 2.1.
        body.SetVelocity({0, 9});
        ball->AddComponent<CircleCollider2D>().SetRadius(0.25f);
        log = &ball->AddComponent<ContactLog>();
    });
    float highest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        highest = std::max(highest, ball->transform().position().y);
    }
    EXPECT_GT(highest, 2.5f) << "went up through the platform";
    EXPECT_NEAR(ball->transform().position().y, 2.1f + 0.25f, 0.02f) << "then landed on top";
    auto began = log->Of("began");
    // One contact begins on the way up and one on landing. The pass is still reported, so
    // listeners have to check `enabled` to tell them apart.
    ASSERT_EQ(began.size(), 2u);
    EXPECT_FALSE(began[0].collision.enabled) << "the pass from below is reported as disabled";
    EXPECT_TRUE(began[1].collision.enabled);
}

TEST_F(ContactCallbacksTest, ClosingThePlatformArcDropsWhatRestsOnIt) {
    GameObject* rock = nullptr;
    PlatformEffector2D* holder = nullptr;
    Build([&](Scene& scene) {
        GameObject& arm = scene.CreateGameObject("Arm");
        auto& box = arm.AddComponent<BoxCollider2D>();
        box.SetSize({4, 0.2f});
        box.SetUsedByEffector(true);
        holder = &arm.AddComponent<PlatformEffector2D>();
        rock = &scene.CreateGameObject("Rock");
        rock->transform().SetPosition({0, 0.5f, 0});
        rock->AddComponent<Rigidbody2D>();
        rock->AddComponent<CircleCollider2D>().SetRadius(0.25f);
    });
    Steps(50);
    EXPECT_NEAR(rock->transform().position().y, 0.35f, 0.02f) << "held while the arc is 180";
    // The rock is already resting here, so the new arc must affect a contact that exists, not just
    // later ones.
    holder->SetSurfaceArc(0.0f);
    Steps(30);
    EXPECT_LT(rock->transform().position().y, -0.5f) << "released with an arc of 0";
    // By now the rock is below the platform, and restoring the arc must not pull it back.
    holder->SetSurfaceArc(180.0f);
    Steps(10);
    EXPECT_LT(rock->transform().position().y, -1.0f) << "no longer touching, so not caught again";
}

// Destroys both objects of the overlap at once.
class Sweeper : public Component {
public:
    void OnOverlapBegan2D(Collider2D& other) override {
        // The other object goes first, since the second call destroys the object that owns this
        // running component.
        DestroyImmediate(&other.gameObject());
        DestroyImmediate(&gameObject());
    }
};

TEST_F(ContactCallbacksTest, DestroyingTheLastBodiesInsideACallbackEndsTheWorldSafely) {
    Build([&](Scene& scene) {
        GameObject& zone = scene.CreateGameObject("Zone");
        zone.AddComponent<CircleCollider2D>().SetIsTrigger(true);
        zone.AddComponent<Sweeper>();
        Box(scene, "Box", {0, 1});
    });
    Steps(60);
    // Both objects are gone, so the world itself must end, although the last destruction came from
    // inside one of its callbacks.
    EXPECT_EQ(PhysicsWorld2D::Current(), nullptr) << "nothing left to simulate";
    GameObject* box = nullptr;
    Build([&](Scene& scene) {
        Ground(scene);
        box = &Box(scene, "Box", {0, 3});
    });
    Steps(150);
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.02f) << "a new world simulates the next scene";
}

TEST_F(ContactCallbacksTest, KinematicBodiesOverlapStaticAndKinematicTriggers) {
    ContactLog* zoneLog = nullptr;
    ContactLog* gateLog = nullptr;
    GameObject* hand = nullptr;
    Build([&](Scene& scene) {
        GameObject& zone = scene.CreateGameObject("Zone");
        auto& box = zone.AddComponent<BoxCollider2D>();
        box.SetIsTrigger(true);
        zoneLog = &zone.AddComponent<ContactLog>();

        GameObject& gate = scene.CreateGameObject("Gate");
        gate.transform().SetPosition({3, 0, 0});
        // Box2D by default makes no contacts between two bodies that are both not dynamic. The
        // hand against the bodiless zone and against this gate covers the static and the kinematic
        // case.
        gate.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
        auto& ring = gate.AddComponent<CircleCollider2D>();
        ring.SetIsTrigger(true);
        gateLog = &gate.AddComponent<ContactLog>();

        hand = &scene.CreateGameObject("Hand");
        hand->transform().SetPosition({-2, 0, 0});
        hand->AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
        hand->AddComponent<CircleCollider2D>().SetRadius(0.25f);
    });
    for (int i = 1; i <= 150; ++i) {
        // A move lasts for one step, so a target is given before each. The hand advances 0.04 per
        // step from -2 to 4, which takes it through the zone at 0 and past the gate at 3.
        hand->GetComponent<Rigidbody2D>()->MovePosition({-2.0f + 0.04f * static_cast<float>(i), 0});
        Steps(1);
    }
    for (ContactLog* log : {zoneLog, gateLog}) {
        ASSERT_EQ(log->Of("overlapBegan").size(), 1u);
        EXPECT_EQ(log->Of("overlapBegan")[0].other, "Hand");
        EXPECT_EQ(log->Of("overlapEnded").size(), 1u);
        EXPECT_FALSE(log->Of("overlapStay").empty());
    }
    // The zone (x -0.5..0.5) is overlapped while the hand centre is within -0.75..0.75.
    const auto zoneStays = zoneLog->Of("overlapStay");
    // A path of 1.5 at 0.04 per step is 37.5 steps; the tolerance of 2 covers the steps at either
    // edge.
    EXPECT_NEAR(static_cast<double>(zoneStays.size()), 1.5 / 0.04, 2.0);
}

}  // namespace
}  // namespace engine::testing
