/*
 * Gives the 2D physics tests a fixture that owns the engine, builders for common objects, and a
 * component that logs contact and overlap callbacks. A test fills the scene through Build,
 * advances it with Steps, then reads the objects or the log. Physics settings are static, so the
 * fixture resets them on both sides of each test.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace engine::testing {

// Records the 2D callbacks its object receives, with the fixed time of each.
class ContactLog : public Component {
public:
    // `collision` is default-made for the overlap hooks, which have no contact data; `other` is a
    // copied name, so it can be compared after that object is gone.
    struct Entry {
        std::string hook;
        std::string other;
        double time;
        Collision2D collision;
    };
    void OnContactBegan2D(const Collision2D& c) override { Add("began", c.gameObject->name(), c); }
    void OnContactStay2D(const Collision2D& c) override { Add("stay", c.gameObject->name(), c); }
    void OnContactEnded2D(const Collision2D& c) override { Add("ended", c.gameObject->name(), c); }
    void OnOverlapBegan2D(Collider2D& other) override { Add("overlapBegan", other.gameObject().name(), {}); }
    void OnOverlapStay2D(Collider2D& other) override { Add("overlapStay", other.gameObject().name(), {}); }
    void OnOverlapEnded2D(Collider2D& other) override { Add("overlapEnded", other.gameObject().name(), {}); }

    // Returns copies in order of arrival, or an empty list if the hook never ran.
    std::vector<Entry> Of(const std::string& hook) const {
        std::vector<Entry> out;
        for (const Entry& entry : entries) {
            if (entry.hook == hook) out.push_back(entry);
        }
        return out;
    }

    std::vector<Entry> entries;
    // Optional; runs inside the physics callback, after the entry has been stored.
    std::function<void(const std::string& hook)> onEntry;

private:
    void Add(std::string hook, std::string other, Collision2D collision) {
        // `hook` is copied and not moved, because onEntry still needs it.
        entries.push_back({hook, std::move(other), Time::fixedTime(), std::move(collision)});
        if (onEntry) onEntry(hook);
    }
};

// A test engine stepping physics once per frame, with default physics settings.
class PhysicsTest : public ::testing::Test {
protected:
    // Length of a frame in seconds, so Steps(50) covers one second.
    static constexpr double kStep = 0.02;

    PhysicsTest() { Physics2D::ResetSettings(); }
    // Runs while `test` still exists, since members are destroyed after the destructor's body.
    ~PhysicsTest() override { Physics2D::ResetSettings(); }

    void Build(const std::function<void(Scene&)>& builder) { test.LoadScene(builder); }
    void Steps(int count) { test.RunFrames(count, kStep); }

    // Has no rigidbody, so it stays put; with the defaults its top is at y = 0.5.
    static GameObject& Ground(Scene& scene, glm::vec2 position = {0, 0}, glm::vec2 size = {20, 1}) {
        GameObject& ground = scene.CreateGameObject("Ground");
        ground.transform().SetPosition({position, 0});
        ground.AddComponent<BoxCollider2D>().SetSize(size);
        return ground;
    }
    static GameObject& Box(Scene& scene, const std::string& name, glm::vec2 position, glm::vec2 size = {1, 1}) {
        GameObject& box = scene.CreateGameObject(name);
        box.transform().SetPosition({position, 0});
        box.AddComponent<Rigidbody2D>();
        box.AddComponent<BoxCollider2D>().SetSize(size);
        return box;
    }

    TestEngine test;
};

}  // namespace engine::testing
