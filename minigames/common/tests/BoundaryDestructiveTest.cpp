/*
 * Drops one labelled or unlabelled object onto a floor and checks whether it is destroyed, told
 * about the contact, reported to listeners, or left alone. One parameterised test builds the scene
 * from a Case, subscribes to the boundary's event, runs the fall and compares the outcome with the
 * expected flags in the same Case. Being told replaces being destroyed, while reporting is
 * independent of both and depends on the object having labels.
 */
#include "minigames/common/BoundaryDestructive.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "minigames/common/IDestructibleObject.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using CustomKey = CustomLabel::Key;

// Counts what the boundary tells it.
class RecordingDestructible : public engine::Component, public IDestructibleObject {
public:
    void OnCollideWithDestructiveBoundary(engine::Collider2D& boundary) override {
        ++calls;
        // The address is kept so the test can tell the boundary's own collider from the collider
        // of the falling object.
        boundaryObject = &boundary.gameObject();
    }
    int calls = 0;
    engine::GameObject* boundaryObject = nullptr;
};

// The first five fields describe the falling object and the last three the expected outcome. The
// rows are filled by position, so a new field changes the meaning of every value after it.
struct Case {
    const char* name;
    std::string tag;
    std::optional<std::vector<CustomKey>> labels;  // none: no CustomLabel
    bool destructible;
    bool colliderOnChild;
    // Expected.
    bool destroyed;
    bool told;
    bool reported;
};

class BoundaryDestructiveTest : public ::testing::TestWithParam<Case> {
protected:
    BoundaryDestructiveTest() { engine::Physics2D::ResetSettings(); }
    ~BoundaryDestructiveTest() override { engine::Physics2D::ResetSettings(); }
    engine::testing::TestEngine engine;
};

TEST_P(BoundaryDestructiveTest, RemovesTellsOrLeavesWhatFallsOnIt) {
    const Case& c = GetParam();
    BoundaryDestructive* boundary = nullptr;
    // The reference turns empty when its object is destroyed, which is how the test sees the
    // removal.
    engine::Ref<engine::GameObject> falling;
    RecordingDestructible* destructible = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& floor = scene.CreateGameObject("Floor");
        floor.AddComponent<engine::BoxCollider2D>().SetSize({20.0f, 1.0f});
        boundary = &floor.AddComponent<BoundaryDestructive>();
        // Only Basket is listed here. The row tagged Boundary therefore checks a tag that is left
        // alone without being configured.
        boundary->ignoredTags = {"Basket"};

        engine::GameObject& object = scene.CreateGameObject("Falling");
        object.SetTag(c.tag);
        object.transform().SetPosition({1.5f, 2.0f, 0.0f});
        object.AddComponent<engine::Rigidbody2D>();
        // With the collider on a child, the body, labels and destructible component stay on the
        // parent. The boundary has to get from the collider it touched to that parent.
        engine::GameObject& shape = c.colliderOnChild ? scene.CreateGameObject("Shape", &object) : object;
        shape.AddComponent<engine::CircleCollider2D>().SetRadius(0.4f);
        // No value means no label component at all, which differs from a component holding an
        // empty list.
        if (c.labels) {
            auto& label = object.AddComponent<CustomLabel>();
            for (CustomKey key : *c.labels) label.AddLabel(key);
        }
        if (c.destructible) destructible = &object.AddComponent<RecordingDestructible>();
        falling = &object;
    });
    std::vector<std::vector<CustomKey>> reports;
    std::vector<glm::vec3> points;
    boundary->destroyedObjectLabels.Add([&](std::vector<CustomKey> labels, glm::vec3 point) {
        // Labels and contact point are copied out, because the object may be gone by the time they
        // are compared.
        reports.push_back(labels);
        points.push_back(point);
    });
    engine.RunFrames(90);

    EXPECT_EQ(!falling, c.destroyed);
    if (c.told) {
        ASSERT_NE(destructible, nullptr);
        // The object stays on the floor after landing, so a count of one also shows that resting
        // contact does not repeat the call.
        EXPECT_EQ(destructible->calls, 1);
        EXPECT_EQ(destructible->boundaryObject, &boundary->gameObject()) << "told with the boundary's own collider";
    } else if (destructible && falling) {
        EXPECT_EQ(destructible->calls, 0);
    }
    if (c.reported) {
        // Stops the test here if nothing was reported, since the lines below read the first entry.
        // Rows that expect a report must also have labels, because those are dereferenced too.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], *c.labels);
        // The circle falls at x 1.5 with radius 0.4, so the contact must lie within about that
        // distance. The floor is 1 high and centred on 0, which puts its top at y 0.5.
        EXPECT_NEAR(points[0].x, 1.5f, 0.45f) << "the contact point";
        EXPECT_NEAR(points[0].y, 0.5f, 0.1f);
        EXPECT_EQ(points[0].z, 0.0f);
    } else {
        EXPECT_TRUE(reports.empty());
    }
}

// The row name becomes part of the test name, so it has to be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Objects, BoundaryDestructiveTest,
    ::testing::Values(
        Case{"LabelledEggIsDestroyedAndReported", "Egg", std::vector<CustomKey>{CustomKey::Player1}, false, false, true, false, true},
        Case{"UnlabelledObjectIsDestroyedSilently", "Egg", std::nullopt, false, false, true, false, false},
        Case{"DestructibleIsToldNotDestroyedAndStillReported", "Fish", std::vector<CustomKey>{CustomKey::Player2, CustomKey::Nose}, true,
             false, false, true, true},
        Case{"DestructibleMadeOfAChildColliderCountsAsTheBody", "Fish", std::vector<CustomKey>{CustomKey::Player2}, true, true,
             false, true, true},
        Case{"BoundaryTagIsLeftAlone", "Boundary", std::vector<CustomKey>{CustomKey::Player1}, false, false, false, false, false},
        Case{"IgnoredTagIsLeftAlone", "Basket", std::vector<CustomKey>{CustomKey::Player1}, true, false, false, false, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Fizzmoor::Common
