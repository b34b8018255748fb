/*
 * Fires a labelled icing projectile down at a box and checks its effects, its lifetime and the
 * reaction of a cake layer. Build creates the box, optionally turns it into a layer, and gives the
 * projectile two child particle systems and four effect prefabs. The tests then run frames until
 * the projectile is gone or a fixed time has passed, and find the effects by the tags their
 * prefabs set. Labels decide the outcome twice: the projectile compares the box's labels with its
 * own list of correct ones, and the layer compares the icing's labels with those on the box.
 */
#include "minigames/common/CakeDecorationParticles.h"
#include "minigames/common/CakeLayer.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using LabelKey = ObjectLabel::Key;

// The defaults describe a plain box with no tag of its own and no labels.
struct Target {
    const char* tag = "Untagged";
    std::optional<std::vector<LabelKey>> labels;  // none: no ObjectLabel
    bool labelsOnParent = false;
};

// An icing projectile falling on a box below it; the box may be a cake layer.
class CakeDecorationTest : public ::testing::Test {
protected:
    CakeDecorationTest() { engine::Physics2D::ResetSettings(); }
    ~CakeDecorationTest() override { engine::Physics2D::ResetSettings(); }

    // May be called several times in one test. It replaces the object references but not the event
    // counters, which a looping test must clear itself.
    void Build(const Target& target, bool layer = false) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& holder = scene.CreateGameObject("Holder");
            engine::GameObject& box = scene.CreateGameObject("Box", &holder);
            box.SetTag(target.tag);
            box.AddComponent<engine::BoxCollider2D>().SetSize({4.0f, 1.0f});
            if (target.labels) {
                // The holder is the box's parent, so this choice tests whether labels are also
                // found above the object that was hit.
                auto& label = (target.labelsOnParent ? holder : box).AddComponent<ObjectLabel>();
                label.labels = *target.labels;
            }
            if (layer) {
                // The layer's spriteRenderer field is not assigned here, yet the tests read the
                // sprite through it, so the component needs a renderer on its own object.
                box.AddComponent<engine::SpriteRenderer>();
                cake = &box.AddComponent<CakeLayer>();
                cake->startingSprite = starting;
                cake->correctSprite = right;
                cake->incorrectSprite = wrong;
                cake->onCollideCorrectObject.Add([this] { ++correctEvents; });
                cake->onCollideIncorrectObject.Add([this] { ++incorrectEvents; });
            }
            engine::GameObject& icing = scene.CreateGameObject("Icing");
            icing.transform().SetPosition({0.0f, 3.0f, 0.0f});
            icing.AddComponent<ObjectLabel>().labels = {LabelKey::Blue};
            // The icing has 2.3 units to fall before its lower edge meets the box: from 3, less
            // the radius 0.2, down to 0.5. At a speed of 6 or more that takes under 0.4 seconds.
            icing.AddComponent<engine::Rigidbody2D>().SetVelocity({0.0f, -6.0f});
            icing.AddComponent<engine::CircleCollider2D>().SetRadius(0.2f);
            icing.AddComponent<engine::ParticleSystem>();
            // The two children are alike except for their names. After a hit this one is expected
            // to outlive the icing and the other to vanish with it.
            engine::GameObject& trail = scene.CreateGameObject("Sugar Trail", &icing);
            trail.AddComponent<engine::ParticleSystem>();
            sparkles = &scene.CreateGameObject("Sparkles", &icing);
            sparkles->AddComponent<engine::ParticleSystem>();
            projectile = &icing.AddComponent<CakeDecorationParticles>();
            // Two accepted labels allow a box to match by Green although the icing itself carries
            // Blue.
            projectile->correctObjectLabels = {LabelKey::Blue, LabelKey::Green};
            // The prefabs do nothing but tag themselves, which lets the tests find each effect
            // without knowing who holds it.
            projectile->projectileParticle = engine::Prefab{"Flying", [](engine::GameObject& root) { root.SetTag("Flying"); }};
            projectile->muzzleParticle = engine::Prefab{"Muzzle", [](engine::GameObject& root) { root.SetTag("Muzzle"); }};
            projectile->impactCorrectObjectParticle = engine::Prefab{"Good", [](engine::GameObject& root) { root.SetTag("Good"); }};
            projectile->impactIncorrectObjectParticle = engine::Prefab{"Bad", [](engine::GameObject& root) { root.SetTag("Bad"); }};
            icingObject = &icing;
            trailObject = &trail;
        });
    }

    // Runs until the projectile is gone; false when it never is within two seconds.
    bool RunUntilGone() {
        return engine.RunUntil([this] { return !icingObject; }, 120);
    }

    engine::testing::TestEngine engine;
    // The sprites have no image and are told apart by pointer, so three separate objects are
    // enough.
    std::shared_ptr<engine::Sprite> starting = engine::Sprite::Create(nullptr);
    std::shared_ptr<engine::Sprite> right = engine::Sprite::Create(nullptr);
    std::shared_ptr<engine::Sprite> wrong = engine::Sprite::Create(nullptr);
    CakeDecorationParticles* projectile = nullptr;
    CakeLayer* cake = nullptr;
    // These objects are destroyed while the tests still look at them. The references then turn
    // empty, where raw pointers would dangle.
    engine::Ref<engine::GameObject> icingObject;
    engine::Ref<engine::GameObject> trailObject;
    engine::Ref<engine::GameObject> sparkles;
    int correctEvents = 0;
    int incorrectEvents = 0;
};

TEST_F(CakeDecorationTest, LaunchCarriesTheFlyingEffectAndFlashesTheMuzzleForOneAndAHalfSeconds) {
    // Without labels the box does not end the flight, so the muzzle effect is timed with the
    // projectile still present.
    Build({"Untagged", std::nullopt});
    engine.RunFrames(1);
    engine::GameObject* flying = engine::GameObject::FindWithTag("Flying");
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->transform().parent(), &icingObject->transform());
    ASSERT_NE(engine::GameObject::FindWithTag("Muzzle"), nullptr);
    EXPECT_TRUE(engine.RunUntil([] { return engine::GameObject::FindWithTag("Muzzle") == nullptr; }, 100));
    // The clock is compared directly with 1.5, which works because the launch happens at the very
    // start of the test's time.
    EXPECT_NEAR(engine::Time::time(), 1.5, 0.05);
}

TEST_F(CakeDecorationTest, FirstLabelledContactLeavesTheRightEffectJustOffTheSurface) {
    struct Case {
        Target target;
        const char* effect;
    };
    // One shared label is enough for a good hit: Green matches even though PlayerOne does not. Red
    // matches nothing, and the last row finds Blue on the parent.
    const Case cases[] = {
        {{"Untagged", std::vector<LabelKey>{LabelKey::Green, LabelKey::PlayerOne}}, "Good"},
        {{"Untagged", std::vector<LabelKey>{LabelKey::Red}}, "Bad"},
        {{"Untagged", std::vector<LabelKey>{LabelKey::Blue}, true}, "Good"},
    };
    for (const Case& c : cases) {
        Build(c.target);
        ASSERT_TRUE(RunUntilGone()) << c.effect;
        // The effect is expected 0.15 above the surface, at y 0.5 + 0.15 = 0.65, and not at the
        // contact point itself.
        engine::GameObject* impact = engine::GameObject::FindWithTag(c.effect);
        ASSERT_NE(impact, nullptr) << c.effect;
        // Looks for the opposite effect, so a hit that spawned both would fail.
        EXPECT_EQ(engine::GameObject::FindWithTag(c.effect[0] == 'G' ? "Bad" : "Good"), nullptr);
        // The box's top is at y 0.5 and its normal points up at the projectile.
        EXPECT_NEAR(impact->transform().position().y, 0.65f, 0.02f);
        EXPECT_NEAR(impact->transform().position().x, 0.0f, 0.02f);
        // The effect is turned so that its up axis follows the surface normal.
        const glm::vec3 up = impact->transform().up();
        EXPECT_NEAR(up.y, 1.0f, 1e-3f);
    }
}

TEST_F(CakeDecorationTest, TrailsAndTheFlyingEffectFadeAfterTheHitAndTheImpactAfterThreeAndAHalfSeconds) {
    Build({"Untagged", std::vector<LabelKey>{LabelKey::Blue}});
    ASSERT_TRUE(RunUntilGone());
    // The fade times below count from the hit, so the moment the projectile disappears is taken as
    // their zero.
    const double hit = engine::Time::time();
    ASSERT_TRUE(trailObject);
    // The trail must be detached before the icing is destroyed, or it would go with its parent as
    // the sparkles do.
    EXPECT_EQ(trailObject->transform().parent(), nullptr);
    EXPECT_FALSE(sparkles);
    ASSERT_NE(engine::GameObject::FindWithTag("Flying"), nullptr);
    // The limit of 400 frames is far above the three seconds expected, so a slow fade fails on the
    // time check with a useful number.
    EXPECT_TRUE(engine.RunUntil([] { return engine::GameObject::FindWithTag("Flying") == nullptr; }, 400));
    EXPECT_NEAR(engine::Time::time() - hit, 3.0, 0.1);
    EXPECT_FALSE(trailObject);
    // Only about half a second is left at this point, because the impact effect's 3.5 seconds also
    // started at the hit.
    EXPECT_TRUE(engine.RunUntil([] { return engine::GameObject::FindWithTag("Good") == nullptr; }, 100));
    EXPECT_NEAR(engine::Time::time() - hit, 3.5, 0.1);
}

TEST_F(CakeDecorationTest, UnlabelledAndMissileObjectsDoNotStopIt) {
    // The second target carries a matching label, so only its Missile tag can be what keeps the
    // projectile going.
    const Target targets[] = {{"Untagged", std::nullopt}, {"Missile", std::vector<LabelKey>{LabelKey::Blue}}};
    for (const Target& target : targets) {
        Build(target);
        // Ninety frames are well past the moment the icing reaches the box, so its survival is not
        // just a matter of still falling.
        engine.RunFrames(90);
        ASSERT_TRUE(icingObject) << target.tag;
        EXPECT_EQ(engine::GameObject::FindWithTag("Good"), nullptr);
        EXPECT_EQ(engine::GameObject::FindWithTag("Bad"), nullptr);
    }
}

TEST_F(CakeDecorationTest, ProjectilePointsAlongItsFlight) {
    Build({"Untagged", std::nullopt});
    // The velocity (3, 4) has length 5, which gives the direction (0.6, 0.8). Gravity is switched
    // off below so that this direction does not bend during the three frames.
    icingObject->GetComponent<engine::Rigidbody2D>()->SetVelocity({3.0f, 4.0f});
    icingObject->GetComponent<engine::Rigidbody2D>()->SetGravityScale(0.0f);
    engine.RunFrames(3);
    const glm::vec3 forward = icingObject->transform().forward();
    EXPECT_NEAR(forward.x, 0.6f, 1e-3f);
    EXPECT_NEAR(forward.y, 0.8f, 1e-3f);
}

TEST_F(CakeDecorationTest, LayerShowsWhetherTheIcingMatchedItsOwnLabels) {
    struct Case {
        std::vector<LabelKey> layerLabels;
        int correct, incorrect;
        bool showsRight;
    };
    // Blue alone is enough for a match despite the extra label. The last row has a label component
    // with an empty list, which counts as a wrong hit and not as an unlabelled box.
    const Case cases[] = {{{LabelKey::Blue, LabelKey::Tenth}, 1, 0, true}, {{LabelKey::Red}, 0, 1, false}, {{}, 0, 1, false}};
    for (const Case& c : cases) {
        correctEvents = incorrectEvents = 0;
        Build({"Untagged", c.layerLabels}, true);
        // Read before any frame has run, so the starting sprite must already be in place once the
        // scene is loaded.
        EXPECT_EQ(cake->spriteRenderer->sprite, starting);
        ASSERT_TRUE(RunUntilGone());
        EXPECT_EQ(correctEvents, c.correct);
        EXPECT_EQ(incorrectEvents, c.incorrect);
        EXPECT_EQ(cake->spriteRenderer->sprite, c.showsRight ? right : wrong);
    }
}

TEST_F(CakeDecorationTest, LayerIgnoresUnlabelledObjects) {
    Build({"Untagged", std::vector<LabelKey>{LabelKey::Blue}}, true);
    // The label has to be gone before the first frame. The layer itself keeps Blue, so it would
    // report a correct hit if the icing were still labelled.
    engine::DestroyImmediate(icingObject->GetComponent<ObjectLabel>());
    engine.RunFrames(90);
    // The counters only go up, so a sum of zero means neither event fired.
    EXPECT_EQ(correctEvents + incorrectEvents, 0);
    EXPECT_EQ(cake->spriteRenderer->sprite, starting);
}

}  // namespace
}  // namespace Fizzmoor::Common
