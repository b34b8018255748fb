/*
 * Checks skeleton animation from parsed JSON up to posed scene objects. The first tests apply one
 * animation directly to a Skeleton and feed the parser malformed data. The middle ones step an
 * AnimationState by hand with Update, watching how queued entries take over a track and when event
 * keys are raised. The last lets a SkeletonGraphic do the stepping on engine frames and reads the
 * pose back from the transforms. All of them start from the same small mascot, whose data is
 * shared as const.
 */
#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/testing/TestEngine.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace engine::testing {
namespace {

// A root with an arm; "wave" turns the arm 0 -> 90 degrees over 1 s, "jump" lifts the root by 10
// over 0.5 s, "idle" is 2 s of a still arm.
std::shared_ptr<const SkeletonData> Mascot() {
    // A rotate key is [time, angle] and a translate key [time, x, y]. The values are offsets from
    // the setup pose, so the arm's own rotation of 10 is added to every angle.
    return std::make_shared<const SkeletonData>(SkeletonData::FromJson(nlohmann::json::parse(R"({
        "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 5, "rotation": 10}],
        "animations": {
            "wave": {"arm": {"rotate": [[0, 0], [1, 90]]}},
            "jump": {"root": {"translate": [[0, 0, 0], [0.5, 0, 10]]}},
            "idle": {"arm": {"rotate": [[0, 0], [2, 0]]}}
        }})")));
}

TEST(SkeletonAnimationTest, TimelinesInterpolateFromTheSetupPose) {
    auto data = Mascot();
    Skeleton skeleton(data);
    const SkeletonAnimation* wave = data->FindAnimation("wave");
    ASSERT_NE(wave, nullptr);
    // The JSON states no duration; it comes from the time of the last key.
    EXPECT_FLOAT_EQ(wave->duration, 1.0f);
    EXPECT_EQ(data->FindAnimation("missing"), nullptr);
    wave->Apply(skeleton, 0.5f, false);
    EXPECT_FLOAT_EQ(skeleton.FindBone("arm")->rotation, 55.0f) << "setup 10 + half of 90";
    // 1.5 s wraps to 0.5 s. Getting 55 again also shows that each Apply starts from the setup
    // pose, since adding to the previous pose would give 100.
    wave->Apply(skeleton, 1.5f, true);
    EXPECT_FLOAT_EQ(skeleton.FindBone("arm")->rotation, 55.0f) << "looped";
    wave->Apply(skeleton, 1.5f, false);
    EXPECT_FLOAT_EQ(skeleton.FindBone("arm")->rotation, 100.0f) << "held at the end";
}

TEST(SkeletonAnimationTest, MalformedDataIsRefusedWithTheReason) {
    struct Case {
        const char* name;
        const char* json;
        const char* reason;
    };
    // Each document has a single defect, and the expected text must occur in the message, so a
    // refusal for another reason does not pass. The short key gives a translate only two numbers
    // where it needs three.
    const Case cases[] = {
        {"unknown parent", R"({"bones": [{"name": "a", "parent": "b"}]})", "unknown parent"},
        {"unknown bone", R"({"bones": [], "animations": {"x": {"a": {"rotate": [[0, 1]]}}}})", "unknown bone"},
        {"short key", R"({"bones": [{"name": "a"}], "animations": {"x": {"a": {"translate": [[0, 1]]}}}})", "each key"},
        {"time backwards", R"({"bones": [{"name": "a"}], "animations": {"x": {"a": {"rotate": [[1, 0], [0, 1]]}}}})",
         "must not decrease"},
    };
    for (const Case& c : cases) {
        try {
            SkeletonData::FromJson(nlohmann::json::parse(c.json));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

TEST(SkeletonAnimationTest, QueuedEntriesFollowAfterTheirDelayOrThePreviousDuration) {
    LogCapture log;
    AnimationState state(Mascot());
    std::vector<std::string> started;
    // Added before the first SetAnimation so that the start of "wave" is heard as well.
    state.onStart.Add([&](TrackEntry& entry) { started.push_back(entry.animationName()); });

    ASSERT_NE(state.SetAnimation(0, "wave", false), nullptr);
    ASSERT_NE(state.AddAnimation(0, "jump", false, 0.0f), nullptr) << "after wave's 1 s";
    ASSERT_NE(state.AddAnimation(0, "idle", true, 0.25f), nullptr) << "0.25 s after jump starts";
    EXPECT_EQ(state.SetAnimation(0, "missing", true), nullptr);
    EXPECT_EQ(state.Queue(0).size(), 3u) << "a missing name changes nothing";
    EXPECT_TRUE(log.Contains("AnimationState: no animation 'missing' for track 0"));

    state.Update(0.75f);
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "wave");
    // 0.75 + 0.375 = 1.125 s, which is 0.125 s past the end of "wave".
    state.Update(0.375f);
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "jump");
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->trackTime, 0.125f) << "the leftover time carries over";
    // Brings "jump" to 0.25 s, half its length. A positive delay counts from the previous entry's
    // start, so "idle" cuts it short there.
    state.Update(0.125f);
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "idle");
    EXPECT_FLOAT_EQ(state.GetCurrent(0)->trackTime, 0.0f);
    EXPECT_EQ(started, (std::vector<std::string>{"wave", "jump", "idle"}));

    state.SetAnimation(0, "wave", true);
    EXPECT_EQ(state.Queue(0).size(), 1u) << "setting replaces the queue";
    // A negative track time stands for the wait still to come before the entry begins.
    state.AddAnimation(1, "jump", false, 0.5f);
    EXPECT_LT(state.GetCurrent(1)->trackTime, 0.0f) << "waits its delay on an empty track";
}

TEST(SkeletonAnimationTest, EventKeysAreRaisedOnceEachTimePlayPassesThem) {
    // The shared data is const, so the test edits a copy of its own.
    auto data = std::make_shared<SkeletonData>(*Mascot());
    for (SkeletonAnimation& animation : data->animations) {
        // The keys are deliberately out of time order, yet they are heard in time order. The one
        // at 3 s lies beyond the 1 s duration and stays silent even when the track time passes 3.
        if (animation.name == "wave") animation.events = {{0.5f, "half"}, {0.0f, "begin"}, {1.0f, "end"}, {3.0f, "never"}};
        if (animation.name == "jump") animation.events = {{0.0f, "takeoff"}};
    }
    AnimationState state(data);
    std::vector<std::string> heard;
    state.onEvent.Add([&](TrackEntry& entry, const std::string& name) { heard.push_back(entry.animationName() + ":" + name); });
    TrackEntry* wave = state.SetAnimation(0, "wave", true);
    ASSERT_NE(wave, nullptr);
    std::vector<std::string> own;
    int completions = 0;
    // Added after SetAnimation but before the first Update. It still hears "begin", so a key at 0
    // is raised by Update and not while the entry is being set.
    wave->event.Add([&](TrackEntry&, const std::string& name) { own.push_back(name); });
    wave->complete.Add([&](TrackEntry&) { ++completions; });

    state.Update(0.25f);
    EXPECT_EQ(heard, (std::vector<std::string>{"wave:begin"})) << "a key at 0 as the entry starts playing";
    state.Update(0.5f);
    state.Update(0.5f);  // 1.25 s: through the end and the next loop's start
    EXPECT_EQ(heard, (std::vector<std::string>{"wave:begin", "wave:half", "wave:end", "wave:begin"}));
    // From 1.25 to 3.25 s play passes "half" at 1.5 and 2.5 and the loop ends at 2 and 3, which
    // makes three of each in total.
    state.Update(2.0f);  // 3.25 s: two more loops in one step
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "wave:half"), 3);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "wave:never"), 0) << "a key past the duration";
    EXPECT_EQ(own.size(), heard.size()) << "the entry hears its own keys";
    EXPECT_EQ(completions, 3);

    heard.clear();
    state.SetAnimation(0, "wave", false);
    state.AddAnimation(0, "jump", false, 0.0f);
    // Ends "wave" at 1 s and takes "jump" 0.125 s in, so both entries raise keys within a single
    // update.
    state.Update(1.125f);
    EXPECT_EQ(heard, (std::vector<std::string>{"wave:begin", "wave:half", "wave:end", "jump:takeoff"}))
        << "the queued entry's keys within the leftover time";
    state.Update(5.0f);
    EXPECT_EQ(heard.size(), 4u) << "an entry that does not loop passes its keys once";
}

TEST(SkeletonAnimationTest, GraphicPosesTheBoneObjectsOnTheFrameClock) {
    TestEngine test;
    SkeletonGraphic* graphic = nullptr;
    GameObject* arm = nullptr;
    test.LoadScene([&](Scene& scene) {
        GameObject& root = scene.CreateGameObject("mascot");
        // The nesting and names of the objects mirror the bones: "root" under the mascot, "arm"
        // under "root".
        arm = &GameObject::Create("arm", &GameObject::Create("root", &root));
        graphic = &root.AddComponent<SkeletonGraphic>();
        graphic->skeletonDataAsset = Mascot();
        graphic->startingAnimation = "wave";
    });
    ASSERT_NE(graphic->animationState(), nullptr);
    EXPECT_EQ(graphic->animationState()->GetCurrent(0)->animationName(), "wave");
    // Half a second into "wave": 10 + 45 = 55 degrees. The x of 5 is the setup value, as "wave"
    // has no translate keys.
    test.RunFrames(4, 0.125);
    EXPECT_NEAR(arm->transform().localEulerAngles().z, 55.0f, 0.01f);
    EXPECT_FLOAT_EQ(arm->transform().localPosition().x, 5.0f);
}

}  // namespace
}  // namespace engine::testing
