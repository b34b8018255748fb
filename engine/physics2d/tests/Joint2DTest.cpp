/*
 * Checks 2D joints by their outcome: each test attaches a joint to a box while the scene is built,
 * runs a fixed number of 0.02 s steps, then compares angle, speed, force or position with
 * worked-out values. Pointers filled in by the build lambda are used after it returns, and only
 * until their object is destroyed. Changing a step count or motor value means working out the
 * expected numbers again.
 */
#include "engine/physics2d/tests/PhysicsTestScene.h"

#include "engine/physics2d/FixedJoint2D.h"
#include "engine/physics2d/HingeJoint2D.h"
#include "engine/physics2d/SpringJoint2D.h"

namespace engine::testing {
namespace {

using Joint2DTest = PhysicsTest;

TEST_F(Joint2DTest, HingeMotorTurnsTheBodyAtItsSpeed) {
    GameObject* wheel = nullptr;
    HingeJoint2D* hinge = nullptr;
    Build([&](Scene& scene) {
        wheel = &Box(scene, "Wheel", {0, 5});
        hinge = &wheel->AddComponent<HingeJoint2D>();
        hinge->SetUseMotor(true);
        hinge->SetMotor({90.0f, 1000.0f});
    });
    Steps(50);  // one second
    EXPECT_NEAR(hinge->jointSpeed(), 90.0f, 0.5f);
    EXPECT_NEAR(hinge->jointAngle(), 90.0f, 3.0f);
    EXPECT_NEAR(wheel->transform().eulerAngles().z, 90.0f, 3.0f);
    EXPECT_NEAR(wheel->transform().position().y, 5.0f, 0.01f) << "held at the anchor against gravity";

    hinge->SetMotor({-45.0f, 1000.0f});
    Steps(50);
    EXPECT_NEAR(hinge->jointSpeed(), -45.0f, 0.5f);
}

TEST_F(Joint2DTest, HingeLimitsStopTheMotor) {
    HingeJoint2D* hinge = nullptr;
    Build([&](Scene& scene) {
        hinge = &Box(scene, "Flap", {0, 5}).AddComponent<HingeJoint2D>();
        hinge->SetUseMotor(true);
        // At 180 degrees per second the flap meets the 30 degree limit after about 0.17 s, so for
        // the rest of the second the motor pushes against the stop.
        hinge->SetMotor({180.0f, 1000.0f});
        hinge->SetUseLimits(true);
        hinge->SetLimits({0.0f, 30.0f});
    });
    Steps(50);
    EXPECT_NEAR(hinge->jointAngle(), 30.0f, 1.0f);
}

TEST_F(Joint2DTest, FixedJointWithManualAnchorsHoldsTheBodyThere) {
    GameObject* load = nullptr;
    Build([&](Scene& scene) {
        GameObject& anchor = scene.CreateGameObject("Anchor");
        anchor.transform().SetPosition({0, 5, 0});
        anchor.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Static);
        load = &Box(scene, "Load", {3, 0});
        auto& joint = load->AddComponent<FixedJoint2D>();
        joint.SetAutoConfigureConnectedAnchor(false);
        joint.SetConnectedBody(anchor.GetComponent<Rigidbody2D>());
        joint.SetAnchor({0, 0.5f});
        joint.SetConnectedAnchor({1, -1});
    });
    Steps(100);
    // The load's top centre sits at the anchor's (1, -1): world (1, 4).
    EXPECT_NEAR(load->transform().position().x, 1.0f, 0.05f);
    // The joint anchor is 0.5 above the load's centre, so the centre hangs at 4 - 0.5 = 3.5.
    EXPECT_NEAR(load->transform().position().y, 3.5f, 0.05f);
    EXPECT_NEAR(load->GetComponent<FixedJoint2D>()->reactionForce().y, 9.81f, 0.3f) << "carries the 1 kg weight";

    Destroy(GameObject::Find("Anchor"));
    // 30 steps are 0.6 s, a free fall of about 1.8 m, which takes the load from 3.5 to about 1.7.
    Steps(30);
    EXPECT_FALSE(load->GetComponent<FixedJoint2D>()->isConnected()) << "not pinned to the world instead";
    EXPECT_LT(load->transform().position().y, 2.0f) << "the load falls";
}

// Counts broken joints.
class BreakLog : public Component {
public:
    // Reads the joint during the callback and keeps no reference, since a broken joint is
    // destroyed.
    void OnJointBroken2D(Joint2D& joint) override {
        ++broken;
        lastForce = glm::length(joint.reactionForce());
    }
    int broken = 0;
    float lastForce = -1.0f;
};

// One row per test; `name` becomes the test's suffix, so it must be unique and valid as a gtest
// name.
struct Break {
    const char* name;
    float breakForce;
    bool breaks;
};

class JointBreakTest : public PhysicsTest, public ::testing::WithParamInterface<Break> {};

TEST_P(JointBreakTest, SpringBreaksOnlyAboveItsBreakForce) {
    GameObject* load = nullptr;
    BreakLog* log = nullptr;
    // A Ref and not a raw pointer, because the joint may be gone when it is tested; it then
    // converts to false.
    Ref<SpringJoint2D> spring;
    Build([&](Scene& scene) {
        load = &Box(scene, "Load", {0, 4});
        load->GetComponent<Rigidbody2D>()->SetMass(10.0f);  // ~98 N of weight
        auto& joint = load->AddComponent<SpringJoint2D>();
        joint.SetAutoConfigureDistance(false);
        joint.SetDistance(0.005f);
        // At 5 Hz the spring sags by g / (2 * pi * 5)^2, about 0.01 m, well inside the 0.1 m
        // allowed when it holds.
        joint.SetFrequency(5.0f);
        joint.SetDampingRatio(1.0f);
        joint.SetBreakForce(GetParam().breakForce);
        spring = &joint;
        log = &load->AddComponent<BreakLog>();
    });
    Steps(100);
    EXPECT_EQ(log->broken, GetParam().breaks ? 1 : 0);
    EXPECT_EQ(static_cast<bool>(spring), !GetParam().breaks) << "a broken joint is destroyed";
    if (GetParam().breaks) {
        EXPECT_LT(load->transform().position().y, 0.0f) << "the load fell";
    } else {
        EXPECT_NEAR(load->transform().position().y, 4.0f, 0.1f);
    }
}

// The weight of 10 * 9.81 = 98 N lies between the two break forces.
INSTANTIATE_TEST_SUITE_P(Forces, JointBreakTest,
                         ::testing::Values(Break{"Weak", 50.0f, true}, Break{"Strong", 500.0f, false}),
                         [](const ::testing::TestParamInfo<Break>& info) { return std::string(info.param.name); });

TEST_F(Joint2DTest, JointsSurviveTheirBodyBeingRemadeAndEndWithIt) {
    GameObject* wheel = nullptr;
    HingeJoint2D* hinge = nullptr;
    Build([&](Scene& scene) {
        wheel = &Box(scene, "Wheel", {0, 5});
        hinge = &wheel->AddComponent<HingeJoint2D>();
    });
    Steps(2);
    ASSERT_TRUE(hinge->isConnected());
    wheel->SetActive(false);
    // No step runs in between: deactivation drops the connection at once, while reactivation gets
    // two steps to restore it.
    EXPECT_FALSE(hinge->isConnected());
    wheel->SetActive(true);
    Steps(2);
    EXPECT_TRUE(hinge->isConnected());
    Destroy(wheel);
    Steps(2);
    EXPECT_EQ(test.log().Count(LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace engine::testing
