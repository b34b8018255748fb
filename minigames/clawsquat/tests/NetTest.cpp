/*
 * Checks which catches a Net accepts, whom they are credited to and how the net shuts and reopens.
 * The fixture builds a net with three kinds and one trigger for each player, then runs a frame so
 * that the net starts and asks for its first kind. The tests hand ball colliders straight to
 * OnOverlapBegan2D and read the outcome from the trigger counts, the wrong-item counter and the
 * net's collider. Frames are run only where a delay or a destruction has to take effect.
 */
#include "minigames/clawsquat/Net.h"

#include "buildingblocks/events/RBEventTrigger.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Fizzmoor::ClawSquat {
namespace {

using Key = Fizzmoor::Common::ObjectLabel::Key;

class NetTest : public ::testing::Test {
protected:
    NetTest() {
        // The net shuffles its kinds, so a fixed seed gives the same order on every run.
        engine::Random::InitState(5);
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Net");
            object.transform().SetPosition({0.0f, 1.0f, 0.0f});
            auto& mouth = object.AddComponent<engine::BoxCollider2D>();
            mouth.SetIsTrigger(true);
            net = &object.AddComponent<Net>();
            for (Key key : {Key::Red, Key::Green, Key::Blue}) {
                auto sprite = engine::Sprite::Create(nullptr);
                // Each kind gets a sprite object of its own, so comparing pointers is enough to
                // tell which hint is shown.
                sprites.push_back(sprite);
                net->clawObjects.push_back({key, sprite});
            }
            net->hintRenderer = &scene.CreateGameObject("Hint").AddComponent<engine::SpriteRenderer>();
            for (int player = 0; player < 2; ++player) {
                auto& trigger = scene.CreateGameObject("Trigger").AddComponent<Fizzmoor::Common::RBEventTrigger>();
                // Both triggers publish on the same channel, so the tests tell the players apart
                // by each trigger's own count.
                trigger.publishChannel = channel;
                triggers.push_back(&trigger);
            }
            net->player1CaughtObjectTrigger = triggers[0];
            net->player2CaughtObjectTrigger = triggers[1];
            // The pop is an empty object; the tests need only its name and its position.
            net->popScore = engine::Prefab{"Pop", [](engine::GameObject&) {}};
            net->onWrongItem.Add([this] { ++wrong; });
        });
        engine.RunFrames(1);
    }

    // A ball of these labels; tagged as a catch unless told otherwise.
    engine::Collider2D& Ball(std::vector<Key> labels, bool tagged = true) {
        engine::GameObject& ball = engine.scenes().GetActiveScene()->CreateGameObject("Ball");
        if (tagged) ball.SetTag(Net::kCatchTag);
        if (!labels.empty()) ball.AddComponent<Fizzmoor::Common::ObjectLabel>().labels = std::move(labels);
        return ball.AddComponent<engine::CircleCollider2D>();
    }
    int Published(int player) const { return triggers[static_cast<size_t>(player)]->triggeredCount.Value(); }

    engine::testing::TestEngine engine;
    std::shared_ptr<Fizzmoor::Common::RBGameEventChannel> channel = std::make_shared<Fizzmoor::Common::RBGameEventChannel>();
    Net* net = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    std::vector<Fizzmoor::Common::RBEventTrigger*> triggers;
    int wrong = 0;
};

TEST_F(NetTest, AsksForEveryKindOnceBeforeAskingAgainAndShowsItsHint) {
    for (int round = 0; round < 3; ++round) {
        std::set<Key> asked;
        for (int i = 0; i < 3; ++i) {
            // The very first kind was already asked when the net started, so the first step of the
            // first round must not ask for another.
            if (round > 0 || i > 0) net->SetNextObject();
            ASSERT_TRUE(net->awaitedObject);
            asked.insert(net->awaitedObject->key);
            EXPECT_EQ(net->hintRenderer->sprite, net->awaitedObject->hintSprite);
        }
        // Three asks that give three different keys mean no kind came twice within the round.
        EXPECT_EQ(asked.size(), 3u) << "round " << round;
    }
}

TEST_F(NetTest, ARightCatchGoesToItsPlayerAndShutsTheNetForASecond) {
    struct Case {
        bool right;
        Key player;
        int player1;
        int player2;
        int wrongs;
    };
    for (const Case& c : {Case{true, Key::PlayerOne, 1, 0, 0}, Case{true, Key::PlayerTwo, 0, 1, 0}, Case{false, Key::PlayerOne, 0, 0, 1}}) {
        // The counts keep growing over the cases, so each case compares with the values from
        // before its own catch.
        const int before1 = Published(0), before2 = Published(1), beforeWrong = wrong;
        const Key awaited = net->awaitedObject->key;
        // Picks a kind that surely differs from the awaited one: Blue if Red is asked, otherwise
        // Red.
        const Key other = awaited == Key::Red ? Key::Blue : Key::Red;
        net->OnOverlapBegan2D(Ball({c.right ? awaited : other, c.player}));
        EXPECT_EQ(Published(0) - before1, c.player1);
        EXPECT_EQ(Published(1) - before2, c.player2);
        EXPECT_EQ(wrong - beforeWrong, c.wrongs);
        EXPECT_EQ(net->netCollider->enabled(), !c.right) << "shut after a right catch only";
        if (c.right) {
            EXPECT_NE(engine::GameObject::Find("Pop"), nullptr) << "the pop one unit above the net";
            // The net stands at y = 1, so one unit above it is 2.
            EXPECT_FLOAT_EQ(engine::GameObject::Find("Pop")->transform().position().y, 2.0f);
            engine.RunFrames(55);
            // 55 frames must still fall short of the 1 s delay, and the 10 frames that follow must
            // carry it past the end.
            EXPECT_FALSE(net->netCollider->enabled());
            engine.RunFrames(10);
            EXPECT_TRUE(net->netCollider->enabled()) << "open again after 1 s";
            // Without this, Find could return the old pop in the next case and hide a missing new
            // one.
            engine::Destroy(engine::GameObject::Find("Pop"));
            engine.RunFrames(1);
        }
        EXPECT_EQ(net->awaitedObject->key, awaited) << "only the scene asks for the next kind";
    }
}

TEST_F(NetTest, OnlyLabelledCatchesCountAndFirstOnesAreDestroyed) {
    const Key awaited = net->awaitedObject->key;
    // The labels are right and only the tag is missing; the next ball has the tag but no label.
    // Each therefore fails on one condition alone.
    net->OnOverlapBegan2D(Ball({awaited, Key::PlayerOne}, false));
    net->OnOverlapBegan2D(Ball({}));
    EXPECT_EQ(Published(0) + Published(1) + wrong, 0) << "untagged or unlabelled: ignored";
    EXPECT_TRUE(net->netCollider->enabled());

    engine::Collider2D& first = Ball({Key::First, awaited, Key::PlayerTwo});
    // The Ref becomes empty once the object is destroyed, so it can be tested afterwards, when the
    // collider reference must no longer be used.
    engine::Ref<engine::GameObject> ball(&first.gameObject());
    net->OnOverlapBegan2D(first);
    engine.RunFrames(1);
    EXPECT_FALSE(ball) << "destroyed";
    EXPECT_EQ(Published(1), 1) << "a First catch of the asked kind still counts";
}

}  // namespace
}  // namespace Fizzmoor::ClawSquat
