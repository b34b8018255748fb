/*
 * Drops labelled objects into a net and checks what the net publishes, spawns, counts and
 * destroys. Build loads a new scene with one net and runs a frame, after which the net already
 * awaits a kind unless its list is empty. Deliver then creates an item inside the net's collider
 * and runs frames so that the overlap takes effect. Results come back through the shared channel
 * into published, through the wrong-item listener into wrongItems, and through the scene's Pop
 * components. Build must therefore come before Deliver and Awaited, both of which work on the
 * current net.
 */
#include "minigames/common/Net.h"

#include "buildingblocks/events/RBEventTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/RBGameEventChannel.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using LabelKey = ObjectLabel::Key;

// Marks the score pops the net makes.
class Pop : public engine::Component {};

// A net at (0, 2) asking for Red, Green or Blue, with a trigger per player on one bus.
class NetTest : public ::testing::Test {
protected:
    // Physics settings are static, so they are reset before and after each test to keep one test's
    // values out of the next.
    NetTest() {
        engine::Physics2D::ResetSettings();
        // Subscribed once per test, not once per Build: the channel outlives the scenes, and each
        // Build hands the same channel to its new triggers.
        channel->gameEventChannel.Subscribe([this](const std::shared_ptr<RBEvent>& e) { published.push_back(e->eventId); },
                                            lifetime.Token());
    }
    ~NetTest() override { engine::Physics2D::ResetSettings(); }

    // Replaces the whole scene and repoints net, so a net pointer taken before a second call must
    // not be used after it. The channel, published and wrongItems carry over, and a caller that
    // builds repeatedly has to clear the last two itself.
    void Build(std::vector<LabelKey> kinds = {LabelKey::Red, LabelKey::Green, LabelKey::Blue}) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Net");
            object.transform().SetPosition({0.0f, 2.0f, 0.0f});
            auto& box = object.AddComponent<engine::BoxCollider2D>();
            box.SetSize({2.0f, 1.0f});
            box.SetIsTrigger(true);
            auto& hint = object.AddComponent<engine::SpriteRenderer>();
            net = &object.AddComponent<Net>();
            net->mCollider = &box;
            net->hintRenderer = &hint;
            for (LabelKey kind : kinds) {
                // The sprite needs no image, because the tests compare only which sprite object
                // the hint shows.
                auto sprite = engine::Sprite::Create(nullptr);
                sprites[kind] = sprite;
                net->objects.push_back({kind, sprite});
            }
            net->popScore = engine::Prefab{"Pop", [](engine::GameObject& root) { root.AddComponent<Pop>(); }};
            for (int player = 0; player < 2; ++player) {
                auto& trigger = scene.CreateGameObject(player == 0 ? "Caught1" : "Caught2").AddComponent<RBEventTrigger>();
                trigger.publishChannel = channel;
                trigger.gameEvent->eventId = player == 0 ? "Player1Caught" : "Player2Caught";
                trigger.gameEvent->type = TriggerType::Custom;
                (player == 0 ? net->player1CaughtObjectTrigger : net->player2CaughtObjectTrigger) = &trigger;
            }
            net->onWrongItem.Add([this] { ++wrongItems; });
        });
        // The net picks its first kind during this frame, so awaitingObject can be read as soon as
        // Build returns.
        engine.RunFrames(1);
    }

    // An object dropped into the net; its labels on itself or on a parent.
    engine::Ref<engine::GameObject> Deliver(std::optional<std::vector<LabelKey>> labels, const char* tag = Net::kDeliveryTag,
                                            bool labelsOnParent = false) {
        engine::GameObject& holder = engine::GameObject::Create("Claw");
        holder.transform().SetPosition({0.0f, 2.0f, 0.0f});
        engine::GameObject& item = engine::GameObject::Create("Item", &holder);
        item.SetTag(tag);
        // Without gravity the item stays at the net's centre instead of falling out during the
        // frames below.
        item.AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
        item.AddComponent<engine::CircleCollider2D>().SetRadius(0.2f);
        // No value means no ObjectLabel component at all, which differs from a component with an
        // empty list.
        if (labels) (labelsOnParent ? holder : item).AddComponent<ObjectLabel>().labels = *labels;
        // The reference follows the object that carries the labels, the holder or the item, and
        // turns false once that object is destroyed.
        engine::Ref<engine::GameObject> labelled(labelsOnParent ? &holder : &item);
        engine.RunFrames(2);
        return labelled;
    }

    // Needs a kind to be awaited, since it reads the optional's value; a net built with no kinds
    // has none.
    LabelKey Awaited() const { return net->awaitingObject.value().key; }

    engine::testing::TestEngine engine;
    std::shared_ptr<RBGameEventChannel> channel = std::make_shared<RBGameEventChannel>();
    engine::CancellationSource lifetime;
    Net* net = nullptr;
    std::map<LabelKey, std::shared_ptr<engine::Sprite>> sprites;
    std::vector<std::string> published;
    int wrongItems = 0;
};

// A cycle is three asks, and the set reaches size 3 only if they all differ. The last kind of one
// cycle may still equal the first of the next, which this test allows.
TEST_F(NetTest, AsksEveryKindOnceInEachCycleAndShowsItsHint) {
    Build();
    for (int cycle = 0; cycle < 5; ++cycle) {
        std::set<LabelKey> asked;
        for (int turn = 0; turn < 3; ++turn) {
            // The very first ask was made during Build, so that turn is skipped and 15 turns take
            // 14 calls.
            if (cycle > 0 || turn > 0) net->SetNextObject();
            ASSERT_TRUE(net->awaitingObject);
            asked.insert(Awaited());
            EXPECT_EQ(net->hintRenderer->sprite, sprites[Awaited()]);
        }
        EXPECT_EQ(asked.size(), 3u) << "cycle " << cycle << " repeated a kind";
    }
}

// Runs each case in a scene of its own, so the pops counted belong to that case alone. The First
// label decides whether a delivery is destroyed, for right and wrong kinds alike, but has no
// effect without the delivery tag.
TEST_F(NetTest, DeliveriesPublishTheCarriersEventPopTheScoreOrCountAsWrong) {
    struct Case {
        const char* name;
        bool awaitedKind;
        std::vector<LabelKey> extra;
        const char* tag;
        bool onParent;
        std::vector<std::string> events;
        int pops;
        int wrong;
        bool destroyed;
    };
    const Case cases[] = {
        {"player one's", true, {LabelKey::PlayerOne}, Net::kDeliveryTag, false, {"Player1Caught"}, 1, 0, false},
        {"player two's", true, {LabelKey::PlayerTwo}, Net::kDeliveryTag, false, {"Player2Caught"}, 1, 0, false},
        {"nobody's", true, {}, Net::kDeliveryTag, false, {}, 1, 0, false},
        {"labelled on the parent", true, {LabelKey::PlayerTwo}, Net::kDeliveryTag, true, {"Player2Caught"}, 1, 0, false},
        {"in the claw", true, {LabelKey::PlayerOne, LabelKey::First}, Net::kDeliveryTag, false, {"Player1Caught"}, 1, 0, true},
        {"wrong kind", false, {LabelKey::PlayerOne}, Net::kDeliveryTag, false, {}, 0, 1, false},
        {"wrong kind in the claw", false, {LabelKey::PlayerOne, LabelKey::First}, Net::kDeliveryTag, false, {}, 0, 1, true},
        {"not a delivery", true, {LabelKey::PlayerOne, LabelKey::First}, "Untagged", false, {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        Build();
        published.clear();
        wrongItems = 0;
        const LabelKey awaited = Awaited();
        std::vector<LabelKey> labels = c.extra;
        // A wrong kind must differ from the awaited one: Red normally, or Yellow when Red is
        // awaited. With Green awaited, for instance, the item is labelled Red.
        labels.push_back(c.awaitedKind ? awaited : (awaited == LabelKey::Red ? LabelKey::Yellow : LabelKey::Red));
        engine::Ref<engine::GameObject> item = Deliver(labels, c.tag, c.onParent);
        EXPECT_EQ(published, c.events) << c.name;
        EXPECT_EQ(wrongItems, c.wrong) << c.name;
        EXPECT_EQ(static_cast<bool>(item), !c.destroyed) << c.name;
        const auto pops = engine.scenes().FindAll<Pop>(false);
        EXPECT_EQ(static_cast<int>(pops.size()), c.pops) << c.name;
        for (const Pop* pop : pops) {
            // The net stands at y 2, so a pop belongs at y 3.
            EXPECT_EQ(pop->transform().position(), glm::vec3(0.0f, 3.0f, 0.0f)) << c.name << ": one unit above the net";
        }
        EXPECT_EQ(Awaited(), awaited) << c.name << ": the kind changes only when the scene asks";
    }
}

// An item without labels is neither right nor wrong: it is not counted, and the collider stays on,
// so the closing delay has not begun.
TEST_F(NetTest, AnUnlabelledDeliveryIsIgnored) {
    Build();
    engine::Ref<engine::GameObject> item = Deliver(std::nullopt);
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(wrongItems, 0);
    EXPECT_TRUE(item);
    EXPECT_TRUE(net->mCollider->enabled());
}

TEST_F(NetTest, TheNetIsClosedForItsDelayAfterACorrectDelivery) {
    Build();
    net->delayWhenSwitchingTargets = 1.0f;
    const double start = engine::Time::time();
    Deliver(std::vector<LabelKey>{Awaited(), LabelKey::PlayerOne});
    ASSERT_EQ(published.size(), 1u);
    EXPECT_FALSE(net->mCollider->enabled());
    // A second correct delivery during the off time cannot reach the net.
    Deliver(std::vector<LabelKey>{Awaited(), LabelKey::PlayerOne});
    EXPECT_EQ(published.size(), 1u);
    // Stops at the first frame with the collider back on, before the second item, still lying in
    // the net, gets more frames to be caught.
    ASSERT_TRUE(engine.RunUntil([this] { return net->mCollider->enabled(); }, 120));
    EXPECT_NEAR(engine::Time::time() - start, 1.0, 0.05);
}

TEST_F(NetTest, ANetWithNoKindsAsksForNothingAndIgnoresDeliveries) {
    Build({});
    EXPECT_FALSE(net->awaitingObject);
    EXPECT_TRUE(engine.log().Contains("no kinds of objects to ask for"));
    // Awaited cannot be used here, so the item names a kind directly.
    Deliver(std::vector<LabelKey>{LabelKey::Red, LabelKey::PlayerOne, LabelKey::First});
    EXPECT_TRUE(published.empty());
    EXPECT_EQ(wrongItems, 0);
}

}  // namespace
}  // namespace Fizzmoor::Common
