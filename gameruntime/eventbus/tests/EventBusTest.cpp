/*
 * Tests the event bus types: their names and comparisons, then how the two state and event
 * channels and the spawn channel deliver to subscribers. The channel tests follow one pattern: a
 * lambda appends what it receives to a local vector, the test publishes, and the vector is
 * compared with what was sent. Log lines are counted through a capture created before the channel.
 * The destruction tests take a token first and read it once the channel is gone.
 */
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/eventbus/GameStateEvent.h"
#include "gameruntime/eventbus/ObjectSpawnChannel.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using EventRef = RBGameEventChannel::EventRef;

// The names are compared as literals because they double as event ids on the bus. Checking the
// number of the last member catches a shift in the numbering before it.
TEST(EventBusTest, GameStateEventIdsAreTheMemberNames) {
    EXPECT_EQ(ToString(GameStateEvent::OnGameDidStart), "OnGameDidStart");
    EXPECT_EQ(ToString(GameStateEvent::OnGameCountingDown), "OnGameCountingDown");
    EXPECT_EQ(ToString(GameStateEvent::OnGameEnding), "OnGameEnding");
    EXPECT_EQ(static_cast<int>(GameStateEvent::OnGameEnding), 2);
    EXPECT_EQ(ToString(TriggerType::EventCounter), "EventCounter");
    EXPECT_EQ(static_cast<int>(TriggerType::EventCounter), 6);
}

// The two records differ in type, sender and required events and still compare equal. The id
// comparison is case-sensitive, so "Hit" and "hit" differ. The second half pins the defaults of a
// fresh record.
TEST(EventBusTest, EventsAreEqualByIdOnly) {
    RBEvent a("Hit");
    a.type = TriggerType::Custom;
    a.senderId = 4;
    RBEvent b("Hit");
    b.requiredEvents = {"x"};
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_FALSE(a == RBEvent("hit"));
    RBEvent fresh;
    EXPECT_EQ(fresh.type, TriggerType::Collision);
    EXPECT_FLOAT_EQ(fresh.timeWindow, 0.3f);
    EXPECT_FLOAT_EQ(fresh.updateInterval, 0.1f);
    EXPECT_FLOAT_EQ(fresh.triggerTimeWindow, 0.3f);
    EXPECT_EQ(fresh.senderId, 0);
    EXPECT_FALSE(fresh.spawnedObjectMetadata);
}

TEST(EventBusTest, ListsCompareAsMultisets) {
    struct Case {
        const char* name;
        std::optional<std::vector<int>> a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same order", std::vector<int>{1, 2}, std::vector<int>{1, 2}, true},
        {"any order", std::vector<int>{2, 1, 2}, std::vector<int>{2, 2, 1}, true},
        {"multiplicity differs", std::vector<int>{1, 1, 2}, std::vector<int>{1, 2, 2}, false},
        {"length differs", std::vector<int>{1}, std::vector<int>{1, 1}, false},
        {"both empty", std::vector<int>{}, std::vector<int>{}, true},
        {"one absent", std::nullopt, std::vector<int>{}, false},
        {"both absent", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // An absent list becomes a null pointer, while an empty one still yields a valid address,
        // which keeps the two cases distinct.
        EXPECT_EQ(RBEvent::SameElements(c.a ? &*c.a : nullptr, c.b ? &*c.b : nullptr), c.equal) << c.name;
    }
}

TEST(EventBusTest, SpawnMetadataText) {
    // The values are spawner 7, position 2, object 5 and the respawn flag; only the middle two may
    // appear in the text.
    SpawnedObjectMetadata metadata{7, 2, 5, true};
    EXPECT_EQ(metadata.ToString(), "positionIndex: 2\tobjectIndex: 5");
}

// Both deliveries hold the same pointer, so the change of sender from 11 to 12 also shows in the
// first entry. A subscriber that needs the payload of one particular publish has to copy it.
TEST(EventBusTest, PublishingDeliversTheSameRecordAndLogsItsType) {
    engine::testing::LogCapture log;
    RBGameEventChannel channel;
    EXPECT_TRUE(channel.isReady) << "a new channel starts open";
    std::vector<EventRef> received;
    engine::CancellationSource lifetime;
    channel.gameEventChannel.Subscribe([&received](const EventRef& event) { received.push_back(event); },
                                       lifetime.Token());

    auto trigger = std::make_shared<RBEvent>("Smash");
    trigger->type = TriggerType::MovementDistance;
    trigger->senderId = 11;
    channel.Publish(trigger);
    trigger->senderId = 12;  // a second publish overwrites the payload in place
    channel.Publish(trigger);

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], trigger);
    EXPECT_EQ(received[1], trigger);
    EXPECT_EQ(received[0]->senderId, 12) << "a kept reference reads the last publish's payload";
    EXPECT_EQ(log.Count("[Game Event] Type: $MovementDistance"), 2);

    channel.isReady = false;
    channel.PublishNew("Ignored by the flag only");
    EXPECT_EQ(received.size(), 3u) << "publishing does not look at isReady";
    // The new record keeps the default type, Collision, so its log line differs from the two
    // MovementDistance lines before it.
    EXPECT_EQ(log.Count("[Game Event] Type: $Collision"), 1);
    lifetime.Cancel();
}

TEST(EventBusTest, DestroyingTheChannelEndsItsOwnSubscription) {
    engine::testing::LogCapture log;
    auto channel = std::make_unique<RBGameEventChannel>();
    // Taken before the reset, since the source is destroyed with the channel; the token can still
    // be read afterwards.
    engine::CancellationToken token = channel->cts->Token();
    channel.reset();
    EXPECT_TRUE(token.IsCancellationRequested());
}

// A subscription first receives the current value. The first one therefore sees Initializing and
// then three assignments, four entries in all; the second joins after Setup and starts there, with
// three.
TEST(EventBusTest, StateChannelMirrorsEveryAssignmentInOrder) {
    GameStateChannel channel;
    std::vector<GameState> first, second;
    auto a = channel.gameState.Subscribe([&first](const GameState& s) { first.push_back(s); });
    channel.gameState = GameState::Setup;
    auto b = channel.gameState.Subscribe([&second](const GameState& s) { second.push_back(s); });
    channel.gameState = GameState::Playing;
    channel.gameState = GameState::Playing;  // unchanged values are published again
    EXPECT_EQ(first, (std::vector<GameState>{GameState::Initializing, GameState::Setup, GameState::Playing,
                                             GameState::Playing}));
    EXPECT_EQ(second, (std::vector<GameState>{GameState::Setup, GameState::Playing, GameState::Playing}));
    a.Dispose();
    b.Dispose();
}

TEST(EventBusTest, StateChannelCancelsItsTokenWhenDestroyed) {
    auto channel = std::make_unique<GameStateChannel>();
    engine::CancellationToken token = channel->cts->Token();
    EXPECT_FALSE(token.IsCancellationRequested());
    channel.reset();
    EXPECT_TRUE(token.IsCancellationRequested());
}

TEST(EventBusTest, SpawnChannelAnnouncesObjectsByWeakHandle) {
    engine::testing::TestEngine engine;
    ObjectSpawnChannel channel;
    std::vector<engine::Ref<engine::GameObject>> announced;
    engine::CancellationSource lifetime;
    channel.didSpawnObject.Subscribe([&announced](const engine::Ref<engine::GameObject>& object) {
        announced.push_back(object);
    }, lifetime.Token());
    engine::GameObject* spawned = nullptr;
    engine.LoadScene([&](engine::Scene& scene) { spawned = &scene.CreateGameObject("Spawned"); });
    channel.didSpawnObject.Publish(spawned);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].get(), spawned);
    // The handle is checked after a frame has run, and the vector still holds its entry: the
    // handle goes empty, the list does not shrink.
    engine::Destroy(spawned);
    engine.RunFrames(1);
    EXPECT_FALSE(announced[0]) << "a kept handle reads the object as gone";
    lifetime.Cancel();
}

}  // namespace
}  // namespace Fizzmoor::Common
