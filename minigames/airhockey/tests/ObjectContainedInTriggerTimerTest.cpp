/*
 * Checks how long labelled objects must stay in a trigger area before the timer reports them. The
 * fixture builds the area with its tracking entries, records each report in fired with the entry's
 * index and time, and offers helpers to create pucks, move them and run frames. A test calls Build
 * first, because that creates the timer the other steps read, then places pucks and runs simulated
 * time.
 */
#include "minigames/airhockey/ObjectContainedInTriggerTimer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace Fizzmoor::AirHockey {
namespace {

using Key = Fizzmoor::Common::ObjectLabel::Key;
using Entry = ObjectContainedInTriggerTimer::ObjectTrackingConfig;

constexpr double kObjectContainedInTriggerTimerFrame = 1.0 / 100.0;

// A trigger area around the origin; pucks are kinematic circles moved in and out by hand.
class ObjectContainedInTriggerTimerTest : public ::testing::Test {
protected:
    // Physics settings are not tied to one test's engine, so they are reset before and after each
    // test.
    ObjectContainedInTriggerTimerTest() { engine::Physics2D::ResetSettings(); }
    ~ObjectContainedInTriggerTimerTest() override { engine::Physics2D::ResetSettings(); }

    void Build(std::vector<Entry> entries) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& area = scene.CreateGameObject("Goal");
            area.AddComponent<engine::BoxCollider2D>().SetIsTrigger(true);
            area.GetComponent<engine::BoxCollider2D>()->SetSize({2.0f, 2.0f});
            timer = &area.AddComponent<ObjectContainedInTriggerTimer>();
            timer->objectTrackingConfigs = std::move(entries);
            for (size_t i = 0; i < timer->objectTrackingConfigs.size(); ++i) {
                // Listeners are added once the entries have moved into the timer, and they capture
                // the index, so fired can tell which entry reported.
                timer->objectTrackingConfigs[i].onTimerDurationReached->Add([this, i](float t) { fired.push_back({i, t}); });
            }
            areaObject = &area;
        });
        engine.RunFrames(1, kObjectContainedInTriggerTimerFrame);
    }

    // The default place, x = 10, is well outside the 2 by 2 area, so a puck starts uncontained
    // unless a test says otherwise. The kinematic body keeps gravity from moving it.
    engine::GameObject& Puck(std::vector<Key> labels, glm::vec2 at = {10.0f, 0.0f}) {
        engine::GameObject& p = engine::Instantiate(engine::Prefab{"Puck", [&](engine::GameObject& root) {
            root.transform().SetPosition({at, 0.0f});
            root.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
            root.AddComponent<engine::CircleCollider2D>().SetRadius(0.2f);
            root.AddComponent<Fizzmoor::Common::ObjectLabel>().labels = labels;
        }});
        return p;
    }
    static void Move(engine::GameObject& p, glm::vec2 to) {
        p.GetComponent<engine::Rigidbody2D>()->SetPosition(to);
        p.transform().SetPosition({to, 0.0f});
    }
    // Adding 0.5 rounds to the nearest frame: 0.6 s at 0.01 s a frame is 60 frames even if the
    // division gives 59.999.
    void Run(double seconds) { engine.RunFrames(static_cast<int>(seconds / kObjectContainedInTriggerTimerFrame + 0.5), kObjectContainedInTriggerTimerFrame); }

    struct Fired {
        size_t entry;
        float time;
    };

    engine::testing::TestEngine engine;
    ObjectContainedInTriggerTimer* timer = nullptr;
    engine::GameObject* areaObject = nullptr;
    std::vector<Fired> fired;
};

TEST_F(ObjectContainedInTriggerTimerTest, FiresOnceAfterTheStayAndRestartsOnlyWhenAskedTo) {
    Entry once;
    once.keys = {Key::Ball, Key::PlayerOne};
    once.timerDuration = 1.0f;
    Entry again;
    again.keys = {Key::Ball};
    again.timerDuration = 0.5f;
    again.automaticallyRestartTimer = true;
    Build({once, again});
    // Red is in neither entry's keys; an extra label must not stop a match.
    engine::GameObject& puck = Puck({Key::Ball, Key::PlayerOne, Key::Red});
    Run(0.1);
    Move(puck, {0.0f, 0.0f});
    Run(0.1);
    ASSERT_EQ(timer->containedConfigs.size(), 2u);
    EXPECT_EQ(engine.log().Count("Begin tracking [33, 0]"), 1);
    Run(2.0);
    std::vector<size_t> onceFired, againFired;
    for (const Fired& f : fired) {
        (f.entry == 0 ? onceFired : againFired).push_back(f.entry);
        EXPECT_GE(f.time, f.entry == 0 ? 1.0f : 0.5f);
    }
    EXPECT_EQ(onceFired.size(), 1u);
    // The puck is inside for about 2.1 s, so a restarting 0.5 s timer ends near 0.5, 1.0, 1.5 and
    // 2.0; a fifth report would need 2.5 s.
    EXPECT_EQ(againFired.size(), 4u);
    // The one-shot entry is out of timing until a matching object enters again.
    EXPECT_EQ(timer->containedConfigs.count(0), 0u);
    EXPECT_EQ(timer->containedConfigs.count(1), 1u);
}

TEST_F(ObjectContainedInTriggerTimerTest, ZeroDurationFiresOnTheFirstFrameAndLeavingResetsTheTime) {
    Entry instant;
    instant.keys = {Key::Ball};
    Entry slow;
    slow.keys = {Key::Ball};
    slow.timerDuration = 1.0f;
    Build({instant, slow});
    engine::GameObject& puck = Puck({Key::Ball});
    Move(puck, {0.0f, 0.0f});
    ASSERT_TRUE(engine.RunUntil([&] { return !fired.empty(); }, 20, kObjectContainedInTriggerTimerFrame));
    EXPECT_EQ(fired[0].entry, 0u);
    Run(0.6);
    Move(puck, {10.0f, 0.0f});
    Run(0.1);
    EXPECT_FLOAT_EQ(timer->objectInContainerForDuration[1], 0.0f);
    Move(puck, {0.0f, 0.0f});
    // The slow entry had gathered about 0.6 s before the puck left. Had that been kept, 0.9 s more
    // would pass 1.0 and report here; counted from zero it falls short, and the 0.2 s after that
    // takes it to about 1.1.
    Run(0.9);
    EXPECT_EQ(fired.size(), 2u);  // the second instant one; the slow one restarted from 0
    Run(0.2);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2].entry, 1u);
}

TEST_F(ObjectContainedInTriggerTimerTest, MatchingObjectsShareOneTimeAndUnlabelledOnesAreIgnored) {
    Entry entry;
    entry.keys = {Key::Ball};
    entry.timerDuration = 1.0f;
    Build({entry});
    engine::GameObject& first = Puck({Key::Ball}, {0.5f, 0.0f});
    Run(0.6);
    engine::GameObject& second = Puck({Key::Ball}, {-0.5f, 0.0f});
    Run(0.2);
    // One matching puck leaving ends the entry's timing at about 0.8 s, although the other is
    // still inside. The time goes back to 0 and, as nothing enters anew, the next 2 s bring no
    // report.
    Move(first, {10.0f, 0.0f});
    Run(0.1);
    EXPECT_TRUE(timer->containedConfigs.empty());
    EXPECT_FLOAT_EQ(timer->objectInContainerForDuration[0], 0.0f);
    Run(2.0);
    EXPECT_TRUE(fired.empty());
    (void)second;
    engine::GameObject& bare = Puck({}, {0.0f, 0.5f});
    // The label component goes before a frame runs, so the area meets this puck with no
    // ObjectLabel at all, not with an empty one.
    engine::DestroyImmediate(bare.GetComponent<Fizzmoor::Common::ObjectLabel>());
    Run(1.5);
    EXPECT_TRUE(fired.empty());
}

TEST_F(ObjectContainedInTriggerTimerTest, SwitchingOffForgetsWhatWasInside) {
    Entry entry;
    entry.keys = {Key::Ball};
    entry.timerDuration = 1.0f;
    Build({entry});
    Puck({Key::Ball}, {0.0f, 0.0f});
    Run(0.5);
    timer->SetEnabled(false);
    EXPECT_TRUE(engine.log().Contains("Goal disabled"));
    EXPECT_TRUE(timer->containedConfigs.empty());
    EXPECT_FLOAT_EQ(timer->objectInContainerForDuration[0], 0.0f);
    // The puck has not moved, so switching on again starts no new timing: 2 s pass, twice the
    // duration, without a report.
    timer->SetEnabled(true);
    Run(2.0);
    EXPECT_TRUE(fired.empty());
}

}  // namespace
}  // namespace Fizzmoor::AirHockey
