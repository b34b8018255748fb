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

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Fizzmoor::RezOzovida {
namespace {

using Fizzmoor::Common::CustomLabel;

struct Hit {
    int damage;
    int player;
    engine::GameObject* target;
    int remaining;
};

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
            block->playerIndex = 1;
            block->playerKey = CustomLabel::Key::Player2;
            block->SetImages(IceSprites::Make(5, 1.5f));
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

    std::shared_ptr<RezOzovidaGameConfig> config = std::make_shared<RezOzovidaGameConfig>();
    engine::testing::TestEngine engine;
    IceBlock* block = nullptr;
    engine::SpriteRenderer* image = nullptr;
    engine::TextRenderer* label = nullptr;
    engine::GameObject* pick = nullptr;
    std::vector<Hit> hits;
};

struct ImpulseCase {
    const char* name;
    float impulse;
    int damage;  // 0: ignored
};

class IceBlockDamageTest : public IceBlockTest, public ::testing::WithParamInterface<ImpulseCase> {};

TEST_P(IceBlockDamageTest, ImpulseAboveEachThresholdDoesItsDamage) {
    block->OnContactBegan2D(Contact(*pick, GetParam().impulse));
    EXPECT_EQ(block->hitPoints(), 5 - GetParam().damage);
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

TEST_F(IceBlockTest, DamageIsCappedByTheHitPointsLeft) {
    block->SetHitPoints(1);
    block->OnContactBegan2D(Contact(*pick, 50.0f));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].damage, 1) << "a hard hit on the last point counts one";
    EXPECT_EQ(hits[0].remaining, 0);
    EXPECT_EQ(block->hitPoints(), 0);
}

TEST_F(IceBlockTest, OnlyANormalActiveBlockHitByItsOwnersPickReacts) {
    block->SetState(IceBlock::State::Disabled);
    block->OnContactBegan2D(Contact(*pick, 10.0f));
    block->SetState(IceBlock::State::Normal);

    engine::GameObject& rival = engine.scenes().GetActiveScene()->CreateGameObject("RivalPick");
    rival.AddComponent<engine::CircleCollider2D>();
    rival.AddComponent<CustomLabel>().AddLabel(CustomLabel::Key::Player1);
    block->OnContactBegan2D(Contact(rival, 10.0f));

    engine::GameObject& wall = engine.scenes().GetActiveScene()->CreateGameObject("Wall");
    wall.AddComponent<engine::BoxCollider2D>();
    block->OnContactBegan2D(Contact(wall, 10.0f));

    engine::Collision2D noPoints = Contact(*pick, 10.0f);
    noPoints.contacts.clear();
    block->OnContactBegan2D(noPoints);

    block->isActive = false;
    block->OnContactBegan2D(Contact(*pick, 10.0f));

    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(block->hitPoints(), 5);
}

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

TEST_F(IceBlockTest, RemoveTargetDestroysTheBlockAtTheEndOfTheFrame) {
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
        block = &ice.AddComponent<IceBlock>();
        block->SetHitPoints(5);
        block->SetState(IceBlock::State::Normal);
        block->targetHitObserver.Add([&](int damage, int, engine::GameObject*, int) { counted += damage; });
        engine::GameObject& pick = scene.CreateGameObject("Pick");
        pick.transform().SetPosition({-3, 0.75f, 0});
        pickBody = &pick.AddComponent<engine::Rigidbody2D>();
        pickBody->SetBodyType(engine::RigidbodyType2D::Kinematic);
        pick.AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
        pick.AddComponent<CustomLabel>().AddLabel(CustomLabel::Key::Player1);
    });
    engine.RunFrames(5, 0.02);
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
    touch.collider = other;
    touch.otherCollider = own;
    touch.gameObject = block;
    recoil->OnContactBegan2D(touch);
    EXPECT_TRUE(engine::Physics2D::GetIgnoreCollision(*own, *other));
    const struct {
        float x;
        bool passesThrough;
    } path[] = {{0.0f, true}, {-0.8f, true}, {-1.4f, true}, {-1.6f, false}};
    for (const auto& step : path) {
        recoil->transform().SetPosition({step.x, 0.0f, 0.0f});
        block->transform().SetPosition({0.5f, 0.0f, 0.0f});
        recoil->OnPhysicsStep();
        EXPECT_EQ(engine::Physics2D::GetIgnoreCollision(*own, *other), step.passesThrough) << step.x;
    }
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
