/*
 * Checks how a block turns contacts into damage, label text and pictures, and how a pick's recoil
 * limits a swing to one hit. The fixture tests feed hand-made contacts straight into
 * OnContactBegan2D, which gives exact impulses; the later ones let the physics world produce the
 * contacts from a moving kinematic pick. Physics settings are global, so the tests that use an
 * engine reset them before and after. The last part replays a path of wrist positions step by step
 * against a block of the scene's size and weight, with and without the recoil.
 */
#include "minigames/deduvuveda/IceBlock.h"

#include "gameruntime/definitions/CustomLabel.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/testing/TestEngine.h"
#include "minigames/deduvuveda/IceSprites.h"
#include "minigames/deduvuveda/PickRecoil.h"
#include "minigames/deduvuveda/RezOzovidaGameConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Fizzmoor::RezOzovida {
namespace {

using Fizzmoor::Common::CustomLabel;

// The arguments of one targetHitObserver call, kept in order so that tests can check both the
// number of hits and what each reported.
struct Hit {
    int damage;
    int player;
    engine::GameObject* target;
    int remaining;
};

// Sets up one block with five hit points, owned by the second player, and a matching pick. The
// block uses no rigid body, since contacts are passed in by hand.
class IceBlockTest : public ::testing::Test {
protected:
    IceBlockTest() {
        engine::Physics2D::ResetSettings();
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("Ice");
            block = &object.AddComponent<IceBlock>();
            image = &object.AddComponent<engine::SpriteRenderer>();
            engine::GameObject& labelObject = scene.CreateGameObject("HitPoints", &object);
            label = &labelObject.AddComponent<engine::TextRenderer>();
            block->iceImage = image;
            block->label = label;
            block->config = config;
            // The second player rather than the first, so that a block reporting a default index
            // of 0 would fail the tests.
            block->playerIndex = 1;
            block->playerKey = CustomLabel::Key::Player2;
            block->SetImages(IceSprites::Make(5, 1.5f));
            // Leaves the label empty: its text changes with the first counted hit, which the
            // ignored cases of the damage test rely on.
            block->SetHitPoints(5);
            block->SetState(IceBlock::State::Normal);
            block->targetHitObserver.Add([this](int damage, int player, engine::GameObject* target, int remaining) {
                hits.push_back({damage, player, target, remaining});
            });
            pick = &scene.CreateGameObject("Pick");
            pick->AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
            pick->AddComponent<CustomLabel>().AddLabel(CustomLabel::Key::Player2);
        });
    }
    // Runs before the members are destroyed, so the settings go back while this test's engine
    // still exists.
    ~IceBlockTest() override { engine::Physics2D::ResetSettings(); }

    // A contact from `from` with one point carrying `impulse`, as the physics world reports it.
    engine::Collision2D Contact(engine::GameObject& from, float impulse) {
        engine::Collision2D collision;
        collision.collider = from.GetComponent<engine::Collider2D>();
        collision.gameObject = &from;
        engine::ContactPoint2D point;
        point.normalImpulse = impulse;
        collision.contacts.push_back(point);
        return collision;
    }

    // Declared before the engine and so destroyed after it. Being shared with the block, it can
    // still be changed by a test after the setup.
    std::shared_ptr<RezOzovidaGameConfig> config = std::make_shared<RezOzovidaGameConfig>();
    engine::testing::TestEngine engine;
    IceBlock* block = nullptr;
    engine::SpriteRenderer* image = nullptr;
    engine::TextRenderer* label = nullptr;
    engine::GameObject* pick = nullptr;
    std::vector<Hit> hits;
};

// One impulse and the damage expected from it under the config's default thresholds.
struct ImpulseCase {
    const char* name;
    float impulse;
    int damage;  // 0: ignored
};

class IceBlockDamageTest : public IceBlockTest, public ::testing::WithParamInterface<ImpulseCase> {};

TEST_P(IceBlockDamageTest, ImpulseAboveEachThresholdDoesItsDamage) {
    block->OnContactBegan2D(Contact(*pick, GetParam().impulse));
    EXPECT_EQ(block->hitPoints(), 5 - GetParam().damage);
    // An ignored contact must leave no trace: no observer call and no label text, besides the
    // unchanged hit points checked above.
    if (GetParam().damage == 0) {
        EXPECT_TRUE(hits.empty());
        EXPECT_EQ(label->text, "") << "an ignored contact leaves the label alone";
        return;
    }
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].damage, GetParam().damage);
    EXPECT_EQ(hits[0].player, 1);
    EXPECT_EQ(hits[0].target, &block->gameObject());
    EXPECT_EQ(hits[0].remaining, 5 - GetParam().damage);
    EXPECT_EQ(label->text, std::to_string(5 - GetParam().damage));
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, IceBlockDamageTest,
    ::testing::Values(ImpulseCase{"Zero", 0.0f, 0}, ImpulseCase{"ExactlyLow", 0.1f, 0},
                      ImpulseCase{"JustAboveLow", std::nextafter(0.1f, 1.0f), 1}, ImpulseCase{"Middle", 2.5f, 1},
                      ImpulseCase{"ExactlyHigh", 5.0f, 1}, ImpulseCase{"JustAboveHigh", std::nextafter(5.0f, 6.0f), 2},
                      ImpulseCase{"Hard", 40.0f, 2},
                      ImpulseCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0}),
    [](const ::testing::TestParamInfo<ImpulseCase>& info) { return std::string(info.param.name); });

TEST_F(IceBlockTest, ThresholdsComeFromTheConfiguration) {
    config->lowDamageThreshold = 1.0f;
    config->highDamageThreshold = 2.0f;
    block->OnContactBegan2D(Contact(*pick, 1.0f));
    block->OnContactBegan2D(Contact(*pick, 1.5f));
    block->OnContactBegan2D(Contact(*pick, 2.5f));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].damage, 1);
    EXPECT_EQ(hits[1].damage, 2);
}

// Impulse 50 would do 2, but one point is left, so both the report and the loss are 1 and the hit
// points stop at 0 instead of going below.
TEST_F(IceBlockTest, DamageIsCappedByTheHitPointsLeft) {
    block->SetHitPoints(1);
    block->OnContactBegan2D(Contact(*pick, 50.0f));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].damage, 1) << "a hard hit on the last point counts one";
    EXPECT_EQ(hits[0].remaining, 0);
    EXPECT_EQ(block->hitPoints(), 0);
}

// Each contact carries impulse 10, enough for 2 damage, so a refusal can only come from the
// condition being tried and not from a weak hit.
TEST_F(IceBlockTest, OnlyANormalActiveBlockHitByItsOwnersPickReacts) {
    block->SetState(IceBlock::State::Disabled);
    block->OnContactBegan2D(Contact(*pick, 10.0f));
    // Back to Normal, or the following contacts would be refused by the state and prove nothing
    // about labels and contact points.
    block->SetState(IceBlock::State::Normal);

    engine::GameObject& rival = engine.scenes().GetActiveScene()->CreateGameObject("RivalPick");
    rival.AddComponent<engine::CircleCollider2D>();
    rival.AddComponent<CustomLabel>().AddLabel(CustomLabel::Key::Player1);
    block->OnContactBegan2D(Contact(rival, 10.0f));

    // Has a collider but no CustomLabel at all, unlike the rival's pick, whose label is the wrong
    // one.
    engine::GameObject& wall = engine.scenes().GetActiveScene()->CreateGameObject("Wall");
    wall.AddComponent<engine::BoxCollider2D>();
    block->OnContactBegan2D(Contact(wall, 10.0f));

    engine::Collision2D noPoints = Contact(*pick, 10.0f);
    // Keeps the right pick and collider but no contact point, so there is no impulse to read.
    noPoints.contacts.clear();
    block->OnContactBegan2D(noPoints);

    // Comes last because it is not undone: an inactive block would refuse the earlier contacts
    // too.
    block->isActive = false;
    block->OnContactBegan2D(Contact(*pick, 10.0f));

    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(block->hitPoints(), 5);
}

// Input and expected result for ImageIndexFor, which is static, so these cases need neither engine
// nor scene.
struct PictureCase {
    const char* name;
    int hitPoints;
    int maxHitPoints;
    int images;
    int index;  // -1: the picture is kept
};

class IceBlockPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(IceBlockPictureTest, PictureIndexByHitPointsLeft) {
    const PictureCase& c = GetParam();
    EXPECT_EQ(IceBlock::ImageIndexFor(c.hitPoints, c.maxHitPoints, c.images), c.index);
}

// The expected values follow (1 - (points - 1) / max) x (pictures - 1), rounded. Three of five
// points with five pictures give (1 - 2/5) x 4 = 2.4, so 2; a full block gives 0.8, so 1 and not
// 0. No points left, no maximum or no pictures gives -1.
INSTANTIATE_TEST_SUITE_P(
    Table, IceBlockPictureTest,
    ::testing::Values(
        // Five pictures, five hit points: 1, 2, 2, 3, 4; at 0 the last picture stays.
        PictureCase{"Five_5", 5, 5, 5, 1}, PictureCase{"Five_4", 4, 5, 5, 2}, PictureCase{"Five_3", 3, 5, 5, 2},
        PictureCase{"Five_2", 2, 5, 5, 3}, PictureCase{"Five_1", 1, 5, 5, 4}, PictureCase{"Five_0", 0, 5, 5, -1},
        // (1 - 3/4) x 2 = 0.5 and (1 - 1/4) x 2 = 1.5: halves go to the even neighbour.
        PictureCase{"HalfDown", 4, 4, 3, 0}, PictureCase{"HalfUp", 2, 4, 3, 2},
        PictureCase{"OnePicture", 3, 5, 1, 0}, PictureCase{"NoPictures", 3, 5, 0, -1},
        PictureCase{"NoHitPoints", 0, 0, 5, -1}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// Impulse 1.0 lies between the default thresholds, so each contact takes one point: 4, 3, 2, 1 and
// 0 left show pictures 2, 2, 3 and 4, and the last hit keeps 4.
TEST_F(IceBlockTest, HitsWalkThePicturesAndTheLastOneStays) {
    const std::vector<std::shared_ptr<engine::Sprite>> sprites = block->iceImages;
    EXPECT_EQ(image->sprite, sprites[1]) << "a fresh block shows picture 1 of 5";
    const int expected[] = {2, 2, 3, 4, 4};
    for (int i = 0; i < 5; ++i) {
        block->OnContactBegan2D(Contact(*pick, 1.0f));
        EXPECT_EQ(image->sprite, sprites[static_cast<size_t>(expected[i])]) << "after hit " << i + 1;
    }
    EXPECT_EQ(block->hitPoints(), 0);
}

// Inactive takes effect at once, while the object lives on until the frame ends. In between the
// block still exists but no longer counts hits.
TEST_F(IceBlockTest, RemoveTargetDestroysTheBlockAtTheEndOfTheFrame) {
    // Taken before the removal: after the frame the block pointer dangles, and the Ref is what can
    // still be asked whether the object is there.
    engine::Ref<engine::GameObject> object = &block->gameObject();
    block->RemoveTarget();
    EXPECT_FALSE(block->isActive);
    engine.RunFrames(1);
    EXPECT_FALSE(object);
}

// The whole road through the physics world: a kinematic pick swung into a resting block.
TEST(IceBlockPhysicsTest, ASwungPickDamagesItsOwnBlockThroughTheWorld) {
    engine::Physics2D::ResetSettings();
    engine::testing::TestEngine engine;
    IceBlock* block = nullptr;
    engine::Rigidbody2D* pickBody = nullptr;
    int counted = 0;
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& ground = scene.CreateGameObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<engine::BoxCollider2D>().SetSize({20, 1});
        engine::GameObject& ice = scene.CreateGameObject("Ice");
        ice.transform().SetPosition({0, 0.75f, 0});
        ice.AddComponent<engine::Rigidbody2D>();
        ice.AddComponent<engine::BoxCollider2D>().SetSize({1.5f, 1.5f});
        // No owner is set, so the block keeps its default one, which the pick's Player1 label
        // further down has to match.
        block = &ice.AddComponent<IceBlock>();
        block->SetHitPoints(5);
        block->SetState(IceBlock::State::Normal);
        // Adds up damage rather than hits, since a hit may take one or two points; that keeps the
        // check of 5 - counted exact.
        block->targetHitObserver.Add([&](int damage, int, engine::GameObject*, int) { counted += damage; });
        engine::GameObject& pick = scene.CreateGameObject("Pick");
        pick.transform().SetPosition({-3, 0.75f, 0});
        pickBody = &pick.AddComponent<engine::Rigidbody2D>();
        pickBody->SetBodyType(engine::RigidbodyType2D::Kinematic);
        pick.AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
        pick.AddComponent<CustomLabel>().AddLabel(CustomLabel::Key::Player1);
    });
    // Lets the block settle on the ground before the swing.
    engine.RunFrames(5, 0.02);
    // The pick's edge starts at -2.7 and the block's side is at -0.75. At 12 units a second the
    // gap of 1.95 is crossed in about 0.16 s, some eight steps, well within the 30 that follow.
    pickBody->SetVelocity({12.0f, 0.0f});
    engine.RunFrames(30, 0.02);
    EXPECT_GE(counted, 1);
    EXPECT_EQ(block->hitPoints(), 5 - counted);
    engine::Physics2D::ResetSettings();
}

}  // namespace
}  // namespace Fizzmoor::RezOzovida

namespace Fizzmoor::RezOzovida {
namespace {

// A pick that touched a block passes through it until drawn back beyond touching distance plus
// its clearance; then a new touch counts again.
TEST(PickRecoilTest, APickHitsABlockOncePerSwing) {
    engine::Physics2D::ResetSettings();
    engine::testing::TestEngine engine;
    PickRecoil* recoil = nullptr;
    engine::GameObject* block = nullptr;
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& pick = scene.CreateGameObject("Pick");
        pick.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
        pick.AddComponent<engine::CircleCollider2D>().SetRadius(0.25f);
        recoil = &pick.AddComponent<PickRecoil>();
        // Touching distance 0.95 plus clearance 1.0 means the pick passes through until the
        // centres are more than 1.95 apart.
        recoil->touchDistance = 0.95f;
        recoil->clearance = 1.0f;
        block = &scene.CreateGameObject("Block");
        block->transform().SetPosition({0.5f, 0.0f, 0.0f});
        block->AddComponent<engine::Rigidbody2D>().SetGravityScale(0.0f);
        block->AddComponent<engine::BoxCollider2D>();
        block->AddComponent<IceBlock>();
    });
    engine.RunFrames(1);
    auto* own = recoil->GetComponent<engine::Collider2D>();
    auto* other = block->GetComponent<engine::Collider2D>();
    engine::Collision2D touch;
    // Seen from the pick, which receives this call: collider is the other side, the block, and
    // otherCollider is the pick's own.
    touch.collider = other;
    touch.otherCollider = own;
    touch.gameObject = block;
    recoil->OnContactBegan2D(touch);
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*own, *other));
    // With the block at 0.5 the distances are 0.5, 1.3, 1.9 and 2.1. The first three stay within
    // 1.95 and only the last lets the pair collide again.
    const struct {
        float x;
        bool passesThrough;
    } path[] = {{0.0f, true}, {-0.8f, true}, {-1.4f, true}, {-1.6f, false}};
    for (const auto& step : path) {
        recoil->transform().SetPosition({step.x, 0.0f, 0.0f});
        block->transform().SetPosition({0.5f, 0.0f, 0.0f});
        // Called directly, without running frames, so the positions just set are the ones it
        // measures.
        recoil->OnPhysicsStep();
        EXPECT_EQ(engine::Physics2D::GetIgnoreCollision(*own, *other), step.passesThrough) << step.x;
    }
    // The released block must also be gone from the recoil's own list, not just collide again.
    EXPECT_EQ(recoil->recoiling(), 0u);
    // Only blocks recoil a pick.
    engine::GameObject& wall = engine.scenes().GetActiveScene()->CreateGameObject("Wall");
    auto& wallCollider = wall.AddComponent<engine::BoxCollider2D>();
    touch.collider = &wallCollider;
    touch.gameObject = &wall;
    recoil->OnContactBegan2D(touch);
    EXPECT_FALSE(engine::Physics2D::GetIgnoreCollision(*own, wallCollider));
    engine::Physics2D::ResetSettings();
}

}  // namespace
}  // namespace Fizzmoor::RezOzovida

namespace Fizzmoor::RezOzovida {
namespace {

// A pick of the scene's size driven at a block of the scene's size and weight that rests on the
// ground against a wall, so that the pick cannot shove it away: the pick follows a path of points
// (one per 0.02 s physics step) as the hand colliders follow a wrist.
struct PickPath {
    const char* name;
    bool recoil;
    // Seconds pressed on the block and trembling as tracked wrists do.
    double held;
    // How far the pick is drawn back from touching before it swings in again (0: never).
    float drawnBack;
    // The expected count, for the caller to compare; HitsAlong does not read it.
    int hits;
};

// Builds a fresh engine and scene, lays out the whole path first and then drives the pick along it
// one point per physics step. Returns how many hits the block reported, whatever their damage.
int HitsAlong(const PickPath& path) {
    engine::Physics2D::ResetSettings();
    engine::testing::TestEngine engine;
    // The block and pick sizes equal kBlockSize and kPickRadius of the scene, and the mass below
    // its kBlockMass. They are written out here, so a change there has to be repeated.
    constexpr float kBlock = 1.4f, kPick = 0.25f, kStep = 0.02f;
    engine::Rigidbody2D* pickBody = nullptr;
    int hits = 0;
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& ground = scene.CreateGameObject("Ground");
        ground.transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<engine::BoxCollider2D>().SetSize({20.0f, 1.0f});
        engine::GameObject& wall = scene.CreateGameObject("Wall");
        // Half the block plus half the wall's width puts the wall's face at 0.7, flush with the
        // block's far side.
        wall.transform().SetPosition({kBlock * 0.5f + 0.25f, 2.0f, 0.0f});
        wall.AddComponent<engine::BoxCollider2D>().SetSize({0.5f, 4.0f});
        engine::GameObject& ice = scene.CreateGameObject("Ice");
        ice.transform().SetPosition({0.0f, kBlock * 0.5f, 0.0f});
        auto& body = ice.AddComponent<engine::Rigidbody2D>();
        body.SetMass(0.02f);
        body.SetFreezeRotation(true);
        ice.AddComponent<engine::BoxCollider2D>().SetSize({kBlock, kBlock});
        auto* block = &ice.AddComponent<IceBlock>();
        // Far more than a path can use up, so the count is not cut short by a broken block.
        block->SetHitPoints(100);
        block->SetState(IceBlock::State::Normal);
        block->targetHitObserver.Add([&](int, int, engine::GameObject*, int) { ++hits; });
        engine::GameObject& pick = scene.CreateGameObject("Pick");
        // The same -4.0 from which swingTo starts its first path; change both together.
        pick.transform().SetPosition({-4.0f, kBlock * 0.5f, 0.0f});
        pickBody = &pick.AddComponent<engine::Rigidbody2D>();
        pickBody->SetBodyType(engine::RigidbodyType2D::Kinematic);
        pick.AddComponent<engine::CircleCollider2D>().SetRadius(kPick);
        pick.AddComponent<CustomLabel>().AddLabel(CustomLabel::Key::Player1);
        // Sets the touching distance but leaves the clearance at its default, which the expected
        // counts below depend on.
        if (path.recoil) pick.AddComponent<PickRecoil>().touchDistance = kBlock * 0.5f + kPick;
    });
    const float touching = -(kBlock * 0.5f + kPick);
    std::vector<glm::vec2> points;
    auto swingTo = [&](float x) {  // a swing of about 10 units a second
        const float from = points.empty() ? -4.0f : points.back().x;
        // At 0.2 units a step, the first swing from -4.0 to -0.9 gives 15.5, cut to 15 steps, so
        // the speed comes out slightly above 10. At least one step keeps short moves from dividing
        // by zero.
        const int steps = std::max(1, static_cast<int>(std::abs(x - from) / (10.0f * kStep)));
        for (int i = 1; i <= steps; ++i) points.push_back({from + (x - from) * static_cast<float>(i) / static_cast<float>(steps), kBlock * 0.5f});
    };
    auto tremble = [&](double seconds) {  // two pixels of tracking noise: about 0.15 units
        for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
            const float t = static_cast<float>(i) * kStep;
            // The centre of the tremble is 0.05 past touching and its reach is up to 0.15, so the
            // pick keeps leaving and re-entering the block. That is what would count again and
            // again without the recoil.
            points.push_back({touching + 0.05f + 0.15f * std::sin(37.0f * t) * std::cos(11.0f * t),
                              kBlock * 0.5f + 0.12f * std::sin(23.0f * t)});
        }
    };
    // Ends 0.05 inside the block's side, so the pick presses on it instead of stopping just at the
    // surface.
    swingTo(touching + 0.05f);
    tremble(path.held);
    if (path.drawnBack > 0.0f) {
        swingTo(touching - path.drawnBack);
        swingTo(touching + 0.05f);
        tremble(0.5);
    }
    engine.RunFrames(2, kStep);
    for (const glm::vec2& point : points) {
        const glm::vec3 at = pickBody->gameObject().transform().position();
        // Chooses the speed that covers the remaining way in exactly one step: 0.2 units in 0.02 s
        // is 10 units a second. Moving by velocity rather than by setting the position lets the
        // contact feel the speed of the swing.
        pickBody->SetVelocity((point - glm::vec2(at)) / kStep);
        engine.RunFrames(1, kStep);
    }
    engine::Physics2D::ResetSettings();
    return hits;
}

// A pick held on a block counts one hit however much the tracking trembles; it counts again only
// once it was drawn back beyond the clearance and swung in anew. Without the recoil, the same
// trembling hand would count many hits.
TEST(PickRecoilTest, AHeldTouchCountsOnceAndASwingCountsAgain) {
    // Drawing back 3.0 releases the block and 1.5 does not, so these counts hold as long as the
    // default clearance lies between the two.
    const PickPath paths[] = {
        {"held and trembling", true, 3.0, 0.0f, 1},
        {"drawn back and swung again", true, 1.0, 3.0f, 2},
        {"drawn back less than the clearance", true, 1.0, 1.5f, 1},
    };
    for (const PickPath& path : paths) EXPECT_EQ(HitsAlong(path), path.hits) << path.name;
    // The control run: it shows that the tremble really produces repeated contacts, without which
    // the single hit above would prove nothing. A lower bound is checked, as the exact number
    // depends on the physics solver.
    EXPECT_GT(HitsAlong({"held and trembling, no recoil", false, 3.0, 0.0f, 0}), 3) << "the fault the recoil prevents";
}

}  // namespace
}  // namespace Fizzmoor::RezOzovida
