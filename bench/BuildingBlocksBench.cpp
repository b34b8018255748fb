// One frame of a scene assembled from the event bus's building blocks, headless and without
// rendering: 200 live spawned balloons, each with a collision trigger and two handlers (score and
// destroy), two hands sweeping across them, a recycling handler that returns every popped balloon
// to its spawner (which spawns its replacement at once), and four timing triggers publishing
// every frame, so each of the 401 handlers sees several events per frame. Physics included.
// Reported as milliseconds per frame (target: under 2).

#include "buildingblocks/events/RBEventHandler.h"
#include "buildingblocks/events/RBEventTrigger.h"
#include "buildingblocks/spawning/SpawnManager.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/definitions/CustomLabel.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "gameruntime/sessions/PointsScoreController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Fizzmoor::Common;

constexpr int kBalloons = 200;

// The builder captures the shared pointer by value, so the prefab keeps the channel alive and the
// balloons it builds all publish and listen on that one channel.
engine::Prefab Balloon(std::shared_ptr<RBGameEventChannel> channel) {
    return engine::Prefab{"Balloon", [channel](engine::GameObject& root) {
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        // With no gravity and every axis frozen, a balloon stays at its place in the grid until it
        // is popped.
        body.SetGravityScale(0.0f);
        body.SetConstraints(engine::RigidbodyConstraints2D::FreezeAll);
        auto& collider = root.AddComponent<engine::CircleCollider2D>();
        collider.SetRadius(0.3f);
        collider.SetIsTrigger(true);
        auto& trigger = root.AddComponent<RBEventTrigger>();
        trigger.publishChannel = channel;
        trigger.gameEvent->eventId = "Pop";
        trigger.gameEvent->isCollisionTrigger = true;
        // Both hands carry this label and the balloons don't, so a hand is what sets off a pop.
        trigger.gameEvent->targetLabels = {CustomLabel::Key::Player1};
        // Popped once, even when both hands reach it in one step.
        trigger.cooldown = 1.0f;
        for (ReactionType reaction : {ReactionType::UpdatePlayerScore, ReactionType::DestroyObject}) {
            auto& handler = root.AddComponent<RBEventHandler>();
            handler.gameEventChannel = channel;
            handler.reactionType = reaction;
            handler.acceptedEvents = {"Pop"};
            // All the balloons send the same "Pop" on the same channel. Matching the sender ties a
            // handler to its own balloon; otherwise one pop would score for and destroy the others
            // too.
            handler.shouldMatchSender = true;
        }
    }};
}

// Fills the scene and hands back plain pointers to objects the scene owns, so the caller may use
// them only while that scene is loaded.
void Build(engine::Scene& scene, std::shared_ptr<RBGameEventChannel> channel, std::vector<engine::GameObject*>& hands,
           std::vector<RBEventTrigger*>& ticks, SpawnManager*& spawnerOut) {
    engine::GameObject& sessionObject = scene.CreateGameObject("SessionController");
    auto& session = sessionObject.AddComponent<BazaarPartyGameSessionController>();
    for (int side = 0; side < 2; ++side) {
        engine::GameObject& sideObject = scene.CreateGameObject("Side", &sessionObject);
        auto& score = sideObject.AddComponent<BazaarPartyScoreController>();
        (side == 0 ? session.leftScoreController : session.rightScoreController) = &score;
        auto& points = scene.CreateGameObject("Points", &sideObject).AddComponent<PointsScoreController>();
        points.player = side == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        points.scoreController = &score;
        points.pointLevels = {10, 25, 50};
    }

    engine::GameObject& spawnerObject = scene.CreateGameObject("Spawner");
    auto& spawner = spawnerObject.AddComponent<SpawnManager>();
    for (int i = 0; i < kBalloons; ++i) {
        engine::GameObject& place = scene.CreateGameObject("Place", &spawnerObject);
        // Twenty places to a row, ten rows, 0.9 apart: place 0 is at (-9.0, 1.0), and place 199
        // (column 19, row 9) at (8.1, 9.1). Balloons are 0.6 across, so neighbours don't touch.
        place.transform().SetPosition({-9.0f + 0.9f * static_cast<float>(i % 20), 1.0f + 0.9f * static_cast<float>(i / 20), 0.0f});
        spawner.spawnPositions.emplace_back(&place);
    }
    spawner.randomizePositions = true;
    // With 200 places for 200 balloons, drawing without replacement keeps two from landing on the
    // same spot.
    spawner.samplePositionWithReplacement = false;
    SpawnObjectConfig config;
    config.spawnObject = Balloon(channel);
    config.keysToAttach = {ObjectLabel::Key::PlayerOne, ObjectLabel::Key::First};
    config.shouldSpawnAfterReturnedToPool = true;
    // The list takes a copy, so the config must be complete by here; later changes to the local
    // one would have no effect.
    spawner.spawnObjectConfigs.push_back(config);
    spawnerOut = &spawner;

    // Popped balloons go back to the pool and come again.
    auto& recycler = scene.CreateGameObject("Recycler").AddComponent<RBEventHandler>();
    // A single handler serves all the balloons, so it sets no sender match; the event it passes on
    // tells the spawner which balloon to take back.
    recycler.gameEventChannel = channel;
    recycler.reactionType = ReactionType::Custom;
    recycler.acceptedEvents = {"Pop"};
    engine::Ref<SpawnManager> spawnerRef = &spawner;
    recycler.customResponse.Add([spawnerRef](const std::shared_ptr<RBEvent>& e) {
        // The reference is tested at each call, so a pop that arrives after the spawner has gone
        // does nothing.
        if (spawnerRef) spawnerRef->ReturnObjectToPool(e);
    });

    for (int i = 0; i < 2; ++i) {
        engine::GameObject& hand = scene.CreateGameObject("Hand");
        // Kinematic, because the sweep places the hands directly and no force should move them.
        hand.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        hand.AddComponent<engine::CircleCollider2D>().SetRadius(0.4f);
        hand.AddComponent<CustomLabel>().labels = {CustomLabel::Key::Player1};
        hand.AddComponent<ObjectLabel>().labels = {ObjectLabel::Key::PlayerOne};
        hands.push_back(&hand);
    }
    for (int i = 0; i < 4; ++i) {
        auto& tick = scene.CreateGameObject("Tick").AddComponent<RBEventTrigger>();
        tick.publishChannel = channel;
        // No handler accepts "Tick", so these events measure what it costs the handlers to turn an
        // event down.
        tick.gameEvent->eventId = "Tick";
        tick.gameEvent->type = TriggerType::TimingBase;
        ticks.push_back(&tick);
    }
}

void BM_BuildingBlocksFrame200Objects(benchmark::State& state) {
    // Physics settings are global: they are reset here and again at the end, so nothing leaks in
    // from or out to another benchmark in the same process.
    engine::Physics2D::ResetSettings();
    engine::testing::TestEngine test;
    auto channel = std::make_shared<RBGameEventChannel>();
    std::vector<engine::GameObject*> hands;
    std::vector<RBEventTrigger*> ticks;
    SpawnManager* spawner = nullptr;
    // Build sets the spawner pointer and fills both lists through these references; the lines
    // below depend on that having happened.
    test.LoadScene([&](engine::Scene& scene) { Build(scene, channel, hands, ticks, spawner); });
    test.RunFrames(1);
    for (int i = 0; i < kBalloons; ++i) spawner->SpawnNext();
    test.RunFrames(2);
    int frame = 0;
    const auto sweep = [&] {
        // Time comes from the frame count and not the clock, so the hands follow the same path on
        // a fast or a slow machine. At frame 60, t is 1 and the first hand is near (5.8, 9.35).
        // The differing speeds in x and y make the paths wander over the whole grid.
        const float t = static_cast<float>(frame++) * (1.0f / 60.0f);
        hands[0]->transform().SetPosition({9.0f * std::sin(0.7f * t), 5.5f + 4.0f * std::sin(1.3f * t), 0.0f});
        hands[1]->transform().SetPosition({9.0f * std::cos(0.9f * t), 5.5f + 4.0f * std::cos(1.1f * t), 0.0f});
        for (RBEventTrigger* tick : ticks) tick->PublishEvent();
    };
    for (auto _ : state) {
        sweep();
        test.RunFrames(1);
    }
    // The rate is 0.001 x iterations / seconds, then inverted, which gives milliseconds per frame:
    // 1000 frames in 1.5 s make 0.667, inverted 1.5.
    state.counters["ms_per_frame"] =
        benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["live_balloons"] = static_cast<double>(spawner->LiveSpawnedObjectCount());
    // The total includes the first 200, so what lies above that is replacements for popped
    // balloons.
    state.counters["spawned"] = static_cast<double>(spawner->numberOfSpawnedObjects);
    engine::Physics2D::ResetSettings();
}

BENCHMARK(BM_BuildingBlocksFrame200Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
