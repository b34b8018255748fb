/*
 * Builds the cat-stacking game in code: the arena, each player's pedestal, cats, saucers and
 * height marker, and the events that join them. A jump seen by a player's sensor publishes that
 * player's drop event; the cat with the matching label falls, and its contacts decide between
 * stack and ground. The end of a cat publishes a stack-changed event, whose handler measures the
 * stack and awards the difference in points. The small look and clean-up components poll
 * animators, flags and positions each frame, so the game logic does not have to call them.
 */
#include "minigames/catstack/CatStackScene.h"

#include "buildingblocks/events/RBEventHandler.h"
#include "buildingblocks/events/RBEventTrigger.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/FixedJoint2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/ObjectLabel.h"
#include "minigames/catstack/CalculateScore.h"
#include "minigames/catstack/CatBehaviour.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthTones.h"
#include "minigames/common/TwoPlayerPointsRule.h"
#include "minigames/common/UfoBehaviour.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <optional>

namespace Fizzmoor::CatStack {
namespace {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::MiniGameSceneKit;
using Fizzmoor::Common::ObjectLabel;
using Fizzmoor::Common::RBEvent;
using Fizzmoor::Common::RBEventHandler;
using Fizzmoor::Common::RBEventTrigger;
using Fizzmoor::Common::SynthTones;
using Fizzmoor::Common::TwoPlayerPointsRule;

constexpr const char* kGroundTag = "Ground";
// The size of the cat's collision box only. The drawn parts have their own measures in CatTemplate
// and do not follow a change made here.
constexpr glm::vec2 kCatSize{1.0f, 0.7f};
// Seconds between a cat's end and the next cat; a dropped cat that neither lands nor reaches the
// ground in kLostCat seconds (stuck somewhere) counts as ended.
constexpr double kNextCatDelay = 0.8;
constexpr double kLostCat = 5.0;
const engine::Color kFur = engine::Color::FromBytes(245, 170, 80);
const engine::Color kFurDark = engine::Color::FromBytes(200, 120, 50);
const engine::Color kInk = engine::Color::FromBytes(40, 30, 30);

// The position is relative to the parent, so the parts of a cat flip with it when CatBehaviour
// mirrors its scale.
engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// Player 0 gives "Player1DropsCat". The jump sensor publishes this id and the cats' handlers
// accept it, so both sides take it from here.
std::string DropEvent(int player) { return fmt::format("Player{}DropsCat", player + 1); }

ObjectLabel::Key Owner(int player) { return player == 0 ? ObjectLabel::Key::PlayerOne : ObjectLabel::Key::PlayerTwo; }

// The transitions name no source state, unlike the saucer's, because WalkAway may come while the
// cat walks, falls or sits. CatLook asks for the states by name, so a renamed state must be
// changed there too.
std::shared_ptr<engine::AnimatorController> CatAnimations() {
    using engine::AnimatorCondition;
    return engine::AnimatorController::Create(
        "Cat",
        {{CatBehaviour::kFalling, engine::AnimatorControllerParameterType::Trigger},
         {CatBehaviour::kLandingOnSafely, engine::AnimatorControllerParameterType::Trigger},
         {CatBehaviour::kLandingFailed, engine::AnimatorControllerParameterType::Trigger}},
        {{"Walk", 0.5f, 30.0f, true, {}}, {"Fall", 1.0f, 30.0f, true, {}}, {"Sit", 1.0f, 30.0f, true, {}},
         {"Sad", 0.4f, 30.0f, true, {}}},
        {{"Walk", "Walk", 1.0f, ""}, {"Fall", "Fall", 1.0f, ""}, {"Sit", "Sit", 1.0f, ""}, {"Sad", "Sad", 1.0f, ""}},
        {{"", "Fall", {{AnimatorCondition::Mode::If, CatBehaviour::kFalling, 0.0f}}},
         {"", "Sit", {{AnimatorCondition::Mode::If, CatBehaviour::kLandingOnSafely, 0.0f}}},
         {"", "Sad", {{AnimatorCondition::Mode::If, CatBehaviour::kLandingFailed, 0.0f}}}},
        "Walk");
}

// No transition leads out of Drop, so SaucerLife sees the saucer as dropped until it is destroyed.
std::shared_ptr<engine::AnimatorController> SaucerAnimations() {
    using engine::AnimatorCondition;
    return engine::AnimatorController::Create(
        "Saucer", {{Common::UfoBehaviour::kDropTrigger, engine::AnimatorControllerParameterType::Trigger}},
        {{"Carry", 1.0f, 30.0f, true, {}}, {"Drop", 1.0f, 30.0f, true, {}}}, {{"Carry", "Carry", 1.0f, ""}, {"Drop", "Drop", 1.0f, ""}},
        {{"Carry", "Drop", {{AnimatorCondition::Mode::If, Common::UfoBehaviour::kDropTrigger, 0.0f}}}}, "Carry");
}

std::shared_ptr<engine::AnimatorController> PillowAnimations() {
    using engine::AnimatorCondition;
    // The way back to Idle has no condition: it is taken at exit time 1, when Squash has played
    // through once, so the next cat can squash the pillow again.
    engine::AnimatorStateTransition back{"Squash", "Idle", {}};
    back.hasExitTime = true;
    back.exitTime = 1.0f;
    return engine::AnimatorController::Create(
        "Pillow", {{CatBehaviour::kCollide, engine::AnimatorControllerParameterType::Trigger}},
        {{"Idle", 1.0f, 30.0f, true, {}}, {"Squash", 0.35f, 30.0f, false, {}}}, {{"Idle", "Idle", 1.0f, ""}, {"Squash", "Squash", 1.0f, ""}},
        {{"", "Squash", {{AnimatorCondition::Mode::If, CatBehaviour::kCollide, 0.0f}}}, back}, "Idle");
}

// A missing animator counts as being in no state, so the looks fall back to their neutral form.
bool InState(const engine::Animator* animator, const char* state) {
    return animator && animator->GetCurrentAnimatorStateInfo().IsName(state);
}

engine::Prefab Puff(engine::Color colour) {
    return MiniGameSceneKit::ParticleBurstPrefab("Puff", {.color = colour, .count = 12, .gravity = 0.3f});
}

// The cat's face follows its animation: open eyes walking, wide eyes and stretched legs falling,
// closed happy eyes sitting on the stack, a frown walking off.
class CatLook : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    std::array<engine::Ref<engine::ShapeRenderer>, 2> eyes;
    engine::Ref<engine::ShapeRenderer> mouth;
    std::array<engine::Ref<engine::GameObject>, 2> legs;

    void OnFrame() override {
        const engine::Animator* a = animator.get();
        const bool falling = InState(a, "Fall");
        const bool sitting = InState(a, "Sit");
        const bool sad = InState(a, "Sad");
        for (const auto& eye : eyes) {
            if (!eye) continue;
            eye->size = falling ? glm::vec2(0.13f, 0.13f) : sitting ? glm::vec2(0.12f, 0.03f) : glm::vec2(0.08f, 0.1f);
        }
        if (mouth) mouth->color = sad ? engine::Color::FromBytes(90, 60, 160) : kInk;
        // The legs swing against each other by up to 0.08 units, a little over twice a second. At
        // the peak the front leg stands at -0.3 + 0.08 = -0.22 and the hind leg at 0.3 - 0.08 =
        // 0.22. In the other states the swing is 0 and the legs rest at their base.
        const float swing = InState(a, "Walk") || sad ? 0.08f * std::sin(static_cast<float>(engine::Time::time()) * 14.0f) : 0.0f;
        for (size_t i = 0; i < legs.size(); ++i) {
            if (!legs[i]) continue;
            const float base = i == 0 ? -0.3f : 0.3f;
            legs[i]->transform().SetLocalPosition({base + (i == 0 ? swing : -swing), falling ? -0.48f : -0.4f, 0.0f});
        }
    }
};

// The scene's wiring of one cat: the pillow or a landed cat of its own stack is the stack, the
// ground is the ground; a cat walking off leaves the picture and goes.
class CatWiring : public engine::Component {
public:
    engine::Ref<CatBehaviour> cat;
    engine::Ref<engine::GameObject> stack;  // the owner's cats container
    // Game time in seconds at which OnFrame first found the cat dropped; negative until then.
    double droppedAt = -1.0;

    // True once the spawner may move on to the next cat. A cat that no longer exists counts as
    // ended. One dropped at 12.0 s that touches nothing useful ends when the clock passes 17.0 s,
    // while a cat that is still carried has no time limit.
    bool ended() const {
        const CatBehaviour* c = cat.get();
        if (!c) return true;
        if (c->landed || c->walkingAway) return true;
        return droppedAt >= 0.0 && engine::Time::time() - droppedAt > kLostCat;
    }

    void OnContactBegan2D(const engine::Collision2D& collision) override {
        CatBehaviour* c = cat.get();
        if (!c || !collision.enabled || !collision.collider) return;
        // The ground is checked before the drop and landing flags, so a landed cat that topples
        // off its stack walks away too. Further ground contacts are harmless, as WalkAway acts
        // only once.
        if (collision.collider->CompareTag(kGroundTag)) {
            c->WalkAway();
            return;
        }
        // From here on only a falling cat is of interest; a carried one that brushes against
        // something has not landed.
        if (!c->jumped || c->landed || c->walkingAway) return;
        bool onStack = collision.collider->CompareTag(CatBehaviour::kTargetTag);
        if (!onStack) {
            const auto* other = collision.collider->gameObject().GetComponent<CatBehaviour>();
            const engine::Transform* home = other ? other->transform().parent() : nullptr;
            // The parent must be this player's container, so falling onto a cat of the other stack
            // is no landing. The cat below must also have landed itself and not be on its way out.
            onStack = other && other->landed && !other->walkingAway && home && &home->gameObject() == stack.get();
        }
        if (onStack) c->Land();
    }

    // A cat walking off keeps its pace and stays upright until it is out of the picture.
    void OnPhysicsStep() override {
        const CatBehaviour* c = cat.get();
        engine::Rigidbody2D* body = c ? c->rigidbody2d.get() : nullptr;
        if (!body || !c->walkingAway) return;
        // The pace is taken on the first physics step after WalkAway and set again on each later
        // one, since the body's drag and friction would otherwise slow the cat to a stop inside
        // the picture. The vertical speed is passed through, so gravity still acts.
        if (!pace_) {
            pace_ = body->velocity().x;
            body->SetFreezeRotation(true);
        }
        body->SetVelocity({*pace_, body->velocity().y});
    }

    void OnFrame() override {
        const CatBehaviour* c = cat.get();
        if (!c) return;
        if (c->jumped && droppedAt < 0.0) droppedAt = engine::Time::time();
        const glm::vec3 at = transform().position();
        // This holds in every phase, not only for a cat walking off. The spawner copes with a cat
        // that disappears, because its reference then reads as empty.
        if (std::abs(at.x) > 10.6f || at.y < -2.0f) engine::Destroy(&gameObject());
    }

private:
    std::optional<float> pace_;
};

// A saucer that let its cat go floats up out of the picture and goes.
class SaucerLife : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> beam;

    void OnFrame() override {
        const bool dropped = InState(animator.get(), "Drop");
        // The beam follows the animation state, so nothing else has to switch it off at the drop.
        if (engine::GameObject* b = beam.get()) b->SetActive(!dropped);
        if (transform().position().y > 13.0f) engine::Destroy(&gameObject());
    }
};

// Presses the cushion flat and lets it spring back while Squash plays. Only the cushion child is
// scaled, so the box that the cats land on keeps its size.
class PillowLook : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> cushion;

    void OnFrame() override {
        engine::GameObject* c = cushion.get();
        if (!c) return;
        float squash = 1.0f;
        if (const engine::Animator* a = animator.get(); InState(a, "Squash")) {
            // Half a sine wave over the clip: the height factor is 1 at time 0, 1 - 0.35 = 0.65 at
            // time 0.5 and about 1 again at the end. The cap at 1 holds the end value if the time
            // runs past the clip.
            squash = 1.0f - 0.35f * std::sin(std::min(1.0f, a->GetCurrentAnimatorStateInfo().normalizedTime) * 3.14159f);
        }
        // The cushion widens as it flattens: at a height of 0.65 its width is 1 + 0.5 * 0.35 =
        // 1.175.
        c->transform().SetLocalScale({1.0f + 0.5f * (1.0f - squash), squash, 1.0f});
    }
};

engine::Prefab SaucerTemplate(int player) {
    return engine::Prefab{player == 0 ? "Saucer1" : "Saucer2", [player](engine::GameObject& root) {
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        // Without gravity the saucer hangs level above its cat; Jump gives it the floating gravity
        // when it lets go.
        body.SetGravityScale(0.0f);
        body.SetMass(0.2f);
        body.SetFreezeRotation(true);
        // Left unconnected here, as the template knows no cat. CatBehaviour joins it to the cat's
        // body once the saucer has been made and placed.
        root.AddComponent<engine::FixedJoint2D>();
        auto& animator = root.AddComponent<engine::Animator>();
        animator.SetController(SaucerAnimations());
        root.AddComponent<Common::UfoBehaviour>().animator = &animator;
        const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
        engine::GameObject& beam = Child(root, "Beam", {0.0f, -0.55f});
        MiniGameSceneKit::Rectangle(beam, {0.7f, 0.9f}, engine::Color::FromBytes(200, 255, 220).WithAlpha(0.35f), 13);
        engine::GameObject& dome = Child(root, "Dome", {0.0f, 0.12f});
        MiniGameSceneKit::Circle(dome, 0.32f, engine::Color::FromBytes(170, 225, 255).WithAlpha(0.9f), 14);
        engine::GameObject& disc = Child(root, "Disc", {0.0f, 0.0f});
        MiniGameSceneKit::Rectangle(disc, {1.5f, 0.22f}, colour, 15);
        for (float end : {-0.75f, 0.75f}) MiniGameSceneKit::Circle(Child(root, "Rim", {end, 0.0f}), 0.11f, colour, 15);
        for (float light : {-0.45f, 0.0f, 0.45f}) {
            MiniGameSceneKit::Circle(Child(root, "Light", {light, -0.02f}), 0.05f, engine::Color::FromBytes(255, 250, 200), 16);
        }
        auto& life = root.AddComponent<SaucerLife>();
        life.animator = &animator;
        life.beam = &beam;
    }};
}

// A cat of `player`: it reacts to both players' drop events; its label switches the other player's
// reaction off.
engine::Prefab CatTemplate(int player, engine::GameObject& stack, std::shared_ptr<Common::RBGameEventChannel> bus) {
    // The builder keeps a Ref because it can run after this call has returned, when the parameter
    // itself is gone.
    engine::Ref<engine::GameObject> stackRef(&stack);
    return engine::Prefab{player == 0 ? "Cat1" : "Cat2", [player, stackRef, bus](engine::GameObject& root) {
        root.SetLayer(CatStackScene::kCatLayer);
        root.AddComponent<ObjectLabel>().AddLabel(Owner(player));
        auto& body = root.AddComponent<engine::Rigidbody2D>();
        body.SetMass(1.0f);
        body.SetDrag(0.6f);
        body.SetConstraints(engine::RigidbodyConstraints2D::FreezePositionY | engine::RigidbodyConstraints2D::FreezeRotation);
        auto& box = root.AddComponent<engine::BoxCollider2D>();
        box.SetSize(kCatSize);
        // High friction and no bounce help a dropped cat to stay where it comes down, which
        // stacking depends on.
        box.SetFriction(0.9f);
        box.SetBounciness(0.0f);
        auto& animator = root.AddComponent<engine::Animator>();
        animator.SetController(CatAnimations());

        // The artwork faces left: the head at -x.
        const engine::Color collar = MiniGameSceneKit::PlayerColor(player);
        auto& look = root.AddComponent<CatLook>();
        look.animator = &animator;
        // The order matters: CatLook moves leg 0 around -0.3 and leg 1 around 0.3, so swapped
        // entries would make the legs jump across the body.
        for (size_t i = 0; i < 2; ++i) {
            engine::GameObject& leg = Child(root, "Leg", {i == 0 ? -0.3f : 0.3f, -0.4f});
            MiniGameSceneKit::Rectangle(leg, {0.14f, 0.22f}, kFurDark, 9);
            look.legs[i] = &leg;
        }
        MiniGameSceneKit::Rectangle(Child(root, "Body", {0.08f, -0.05f}), {0.85f, 0.5f}, kFur, 10);
        engine::GameObject& tail = Child(root, "Tail", {0.55f, 0.12f});
        tail.transform().SetLocalRotation(glm::angleAxis(glm::radians(-35.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
        MiniGameSceneKit::Rectangle(tail, {0.1f, 0.45f}, kFurDark, 9);
        engine::GameObject& head = Child(root, "Head", {-0.38f, 0.12f});
        MiniGameSceneKit::Circle(head, 0.27f, kFur, 11);
        for (float ear : {-0.15f, 0.15f}) MiniGameSceneKit::Circle(Child(head, "Ear", {ear, 0.22f}), 0.1f, kFurDark, 10);
        for (size_t i = 0; i < 2; ++i) {
            auto& eye = MiniGameSceneKit::Rectangle(Child(head, "Eye", {i == 0 ? -0.1f : 0.08f, 0.04f}), {0.08f, 0.1f}, kInk, 12);
            look.eyes[i] = &eye;
        }
        look.mouth = &MiniGameSceneKit::Rectangle(Child(head, "Mouth", {-0.02f, -0.1f}), {0.12f, 0.03f}, kInk, 12);
        MiniGameSceneKit::Rectangle(Child(root, "Collar", {-0.2f, -0.02f}), {0.1f, 0.42f}, collar, 12);

        auto& cat = root.AddComponent<CatBehaviour>();
        cat.rigidbody2d = &body;
        cat.animator = &animator;
        // Each cat gets both templates, and CatBehaviour uses the one that fits the cat's label.
        cat.p1UfoTemplate = SaucerTemplate(0);
        cat.p2UfoTemplate = SaucerTemplate(1);
        engine::Ref<CatBehaviour> catRef(&cat);
        // Adds one handler per player and files it in that player's component list. CatBehaviour
        // disables the other player's list at start, so on a cat of player 0 only
        // "Player1DropsCat" still leads to Jump.
        for (int who = 0; who < 2; ++who) {
            auto& drop = root.AddComponent<RBEventHandler>();
            drop.gameEventChannel = bus;
            drop.acceptedEvents = {DropEvent(who)};
            drop.reactionType = Common::ReactionType::Custom;
            drop.customResponse.Add([catRef](const std::shared_ptr<RBEvent>&) {
                if (CatBehaviour* c = catRef.get()) c->Jump();
            });
            (who == 0 ? cat.p1Components : cat.p2Components).emplace_back(&drop);
        }
        auto& wiring = root.AddComponent<CatWiring>();
        wiring.cat = &cat;
        wiring.stack = stackRef;
    }};
}

// Brings each player's cats one at a time while playing: the next one a moment after the last one
// landed or walked off, from the player's outer side. A cat's end (landed or walking off)
// publishes the stack's change.
class CatSpawner : public engine::Component {
public:
    int player = 0;
    engine::Ref<TwoPlayerPointsRule> rule;
    engine::Ref<engine::GameObject> stack;
    engine::Ref<RBEventTrigger> stackChanged;
    std::shared_ptr<Common::RBGameEventChannel> bus;
    std::shared_ptr<engine::AudioClip> landSound = SynthTones::Win();
    std::shared_ptr<engine::AudioClip> missSound = SynthTones::Hit();

    void OnFrame() override {
        const TwoPlayerPointsRule* r = rule.get();
        engine::GameObject* container = stack.get();
        if (!r || !r->isPlaying() || !container) return;
        // Without a current cat, before the first one or after the last one was destroyed, there
        // is nothing to wait for.
        const CatWiring* wiring = current_ ? current_->GetComponent<CatWiring>() : nullptr;
        if (wiring && !wiring->ended()) return;
        // A negative nextAt_ means that no cat is scheduled. If a cat ends at 20.0 s, the time is
        // set to 20.8 s once and the next cat comes on the first frame from then on. The very
        // first cat waits 0.8 s as well. If the last cat has already been destroyed, the wait is 0
        // and its successor comes in this same frame.
        if (nextAt_ < 0.0) nextAt_ = engine::Time::time() + (current_ || spawned_ == 0 ? kNextCatDelay : 0.0);
        if (engine::Time::time() < nextAt_) return;
        nextAt_ = -1.0;
        Spawn(*container);
    }

private:
    void Spawn(engine::GameObject& container) {
        const float side = player == 0 ? -1.0f : 1.0f;
        // The cat becomes a child of the container, and that makes it part of this stack:
        // CalculateScore searches the container's children and CatWiring compares parents.
        engine::GameObject& cat = engine::Instantiate(CatTemplate(player, container, bus), &container);
        // The position must be set before the cat starts, because CatBehaviour takes its walking
        // direction from the sign of x.
        cat.transform().SetPosition({side * CatStackScene::kSpawnX, CatStackScene::kCarryY, 0.0f});
        current_ = &cat;
        ++spawned_;
        auto* behaviour = cat.GetComponent<CatBehaviour>();
        // The listeners below hold Refs and copies rather than the spawner itself, so they stay
        // valid without it and simply skip whatever has gone.
        engine::Ref<RBEventTrigger> changed = stackChanged;
        engine::Ref<engine::GameObject> catRef(&cat);
        const int who = player;
        auto land = landSound;
        auto miss = missSound;
        behaviour->onHitStack.Add([changed, catRef, who, land] {
            if (RBEventTrigger* t = changed.get()) t->PublishEvent();
            if (engine::GameObject* c = catRef.get()) {
                // Created in the scene and not under the cat, so the puff stays where the cat came
                // down instead of moving along with it.
                engine::Instantiate(Puff(MiniGameSceneKit::PlayerColor(who)), *c->scene(), c->transform().position());
                engine::AudioSource::PlayClipAtPoint(land, {c->transform().position().x, 1.0f, -10.0f}, 0.6f);
            }
        });
        behaviour->onHitGround.Add([changed, catRef, miss] {
            if (RBEventTrigger* t = changed.get()) t->PublishEvent();
            if (engine::GameObject* c = catRef.get()) {
                engine::Instantiate(Puff(engine::Color::FromBytes(190, 170, 130)), *c->scene(), c->transform().position());
                engine::AudioSource::PlayClipAtPoint(miss, {c->transform().position().x, 1.0f, -10.0f}, 0.5f);
            }
        });
    }

    // The latest cat. It stays set after the cat has ended, until the next one replaces it;
    // ended() tells the two phases apart.
    engine::Ref<engine::GameObject> current_;
    int spawned_ = 0;
    double nextAt_ = -1.0;
};

// The marker's look: a line across the stack at its height and a flag with the height's points.
class MarkerLook : public engine::Component {
public:
    engine::Ref<engine::GameObject> flag;

    void OnFrame() override {
        // An empty stack puts the marker at 0, so the flag shows only when there is a height to
        // mark.
        if (engine::GameObject* f = flag.get()) f->SetActive(transform().position().y > 0.01f);
    }
};

// Also republishes the stack's change twice a second while playing, so a stack that settles or
// topples scores what it is now.
class StackWatch : public engine::Component {
public:
    engine::Ref<TwoPlayerPointsRule> rule;
    engine::Ref<RBEventTrigger> stackChanged;

    void OnFrame() override {
        const TwoPlayerPointsRule* r = rule.get();
        if (!r || !r->isPlaying()) return;
        // next_ starts at 0, so the first playing frame publishes at once. After a publish at 3.0
        // s the next one comes on the first frame from 3.5 s on.
        if (engine::Time::time() < next_) return;
        next_ = engine::Time::time() + 0.5;
        if (RBEventTrigger* t = stackChanged.get()) t->PublishEvent();
    }

private:
    double next_ = 0.0;
};

// Builds one player's half, mirrored through `side`: -1 for player 0 on the left, 1 for player 1
// on the right. The stack container and the `changed` trigger are made before the handler, the
// watch and the spawner, which all depend on them.
void MakeHalf(engine::Scene& scene, engine::GameObject& arena, int player, const Common::MiniGameScene& kit,
              TwoPlayerPointsRule& rule) {
    const float side = player == 0 ? -1.0f : 1.0f;
    const float x = side * CatStackScene::kPillowX;
    const engine::Color colour = MiniGameSceneKit::PlayerColor(player);

    // The saucer's track: walls at the outer edge and in the middle, above the stacks.
    engine::GameObject& outer = MiniGameSceneKit::StaticBox(scene, arena, player == 0 ? "OuterWall1" : "OuterWall2",
                                                           {side * 9.45f, 8.4f}, {0.3f, 3.2f});
    // The tag is what makes CatBehaviour turn round; the layer settles what the wall collides
    // with.
    outer.SetTag(CatBehaviour::kWallTag);
    outer.SetLayer(CatStackScene::kWallLayer);
    // Centred at 8.4 and 3.2 high, the wall reaches from y = 6.8 to 10.0, so anything wholly below
    // 6.8 passes underneath.
    MiniGameSceneKit::Rectangle(outer, {0.3f, 3.2f}, engine::Color::FromBytes(120, 120, 140).WithAlpha(0.6f), 5);

    // The pedestal and its pillow.
    engine::GameObject& pedestal = MiniGameSceneKit::StaticBox(scene, arena, player == 0 ? "Pedestal1" : "Pedestal2",
                                                              {x, 0.8f}, {2.4f, 1.0f});
    // The pedestal spans y = 0.3 to 1.3 and so stands on the top of the ground. It does not get
    // the target tag: touching its side is not a landing.
    pedestal.SetLayer(CatStackScene::kStackLayer);
    MiniGameSceneKit::Rectangle(pedestal, {2.4f, 1.0f}, engine::Color::FromBytes(150, 110, 80), 6);
    MiniGameSceneKit::Rectangle(Child(pedestal, "Trim", {0.0f, 0.45f}), {2.5f, 0.1f}, colour, 7);
    engine::GameObject& pillow = MiniGameSceneKit::StaticBox(scene, arena, player == 0 ? "Pillow1" : "Pillow2",
                                                            {x, CatStackScene::kPillowTop - 0.15f}, {2.6f, 0.3f});
    // This tag does two jobs: CatWiring takes the pillow for the stack, and CatBehaviour sets off
    // the squash.
    pillow.SetTag(CatBehaviour::kTargetTag);
    pillow.SetLayer(CatStackScene::kStackLayer);
    auto& pillowAnimator = pillow.AddComponent<engine::Animator>();
    pillowAnimator.SetController(PillowAnimations());
    engine::GameObject& cushion = Child(pillow, "Cushion", {0.0f, 0.0f});
    MiniGameSceneKit::Rectangle(cushion, {2.5f, 0.3f}, engine::Color::FromBytes(120, 170, 240), 8);
    for (float end : {-1.25f, 1.25f}) MiniGameSceneKit::Circle(Child(cushion, "End", {end, 0.0f}), 0.15f, engine::Color::FromBytes(120, 170, 240), 8);
    auto& pillowLook = pillow.AddComponent<PillowLook>();
    pillowLook.animator = &pillowAnimator;
    pillowLook.cushion = &cushion;

    engine::GameObject& stack = scene.CreateGameObject(player == 0 ? "Cats1" : "Cats2", &arena);

    // The height marker beside the stack, with its bus event.
    engine::GameObject& marker = scene.CreateGameObject(player == 0 ? "Height1" : "Height2", &arena);
    marker.transform().SetPosition({x, 0.0f, 0.0f});
    auto& height = marker.AddComponent<CalculateScore>();
    height.catsContainer = &stack;
    // One trigger serves all publishers of this stack's change: the listeners on the cats and the
    // StackWatch below.
    auto& changed = marker.AddComponent<RBEventTrigger>();
    changed.publishChannel = kit.core->gameEventChannel;
    changed.gameEvent->eventId = fmt::format("Player{}StackChanged", player + 1);
    changed.gameEvent->type = Common::TriggerType::Custom;
    auto& handler = marker.AddComponent<RBEventHandler>();
    handler.gameEventChannel = kit.core->gameEventChannel;
    // The id is copied from the trigger, so the two cannot drift apart. For player 0 it is
    // "Player1StackChanged", which keeps the halves' events separate on the shared channel.
    handler.acceptedEvents = {changed.gameEvent->eventId};
    handler.reactionType = Common::ReactionType::Custom;
    engine::Ref<CalculateScore> heightRef(&height);
    engine::Ref<TwoPlayerPointsRule> ruleRef(&rule);
    handler.customResponse.Add([heightRef, ruleRef, player](const std::shared_ptr<RBEvent>& e) {
        CalculateScore* h = heightRef.get();
        TwoPlayerPointsRule* r = ruleRef.get();
        if (!h) return;
        // This has to come first, as the points are read from the height the marker has just been
        // moved to.
        h->UpdateScore(e);
        if (!r) return;
        const glm::vec3 at = h->transform().position();
        const int points = CatStackScene::PointsForHeight(at.y);
        // Passes on the difference from the present score, not the total, so the score follows the
        // stack both ways. With 18 points on the board, a stack now worth 25 gives 7 and one that
        // sank to 12 gives -6.
        r->Award(player, points - r->scores[static_cast<size_t>(player)]->value(), at + glm::vec3(0.0f, 0.6f, 0.0f));
    });
    engine::GameObject& line = Child(marker, "Line", {0.0f, 0.0f});
    MiniGameSceneKit::Rectangle(line, {3.4f, 0.05f}, colour.WithAlpha(0.8f), 17);
    // Both flags stand on the inner side of their stack: for player 0 `side` is -1, which puts the
    // flag at +1.85.
    engine::GameObject& flag = Child(marker, "Flag", {side * -1.85f, 0.2f});
    MiniGameSceneKit::Rectangle(flag, {0.45f, 0.3f}, colour, 17);
    MiniGameSceneKit::Rectangle(Child(flag, "Pole", {side * 0.24f, -0.1f}), {0.05f, 0.55f}, engine::Color::FromBytes(240, 240, 240), 17);
    marker.AddComponent<MarkerLook>().flag = &flag;
    auto& watch = marker.AddComponent<StackWatch>();
    watch.rule = &rule;
    watch.stackChanged = &changed;

    // Jumping drops the cat: the nose rising an eighth of the player's height within 0.4 s.
    engine::GameObject& sensor = scene.CreateGameObject(player == 0 ? "JumpSensor1" : "JumpSensor2");
    auto& jump = sensor.AddComponent<RBEventTrigger>();
    jump.publishChannel = kit.core->gameEventChannel;
    // Spaces out the drop events, so that one jump does not keep publishing them.
    jump.cooldown = 0.8f;
    jump.gameEvent->eventId = DropEvent(player);
    jump.gameEvent->type = Common::TriggerType::MovementDistance;
    jump.gameEvent->detectionManager = kit.detection;
    jump.gameEvent->targetPoseLabels = {player == 0 ? CustomLabel::Key::Player1 : CustomLabel::Key::Player2, CustomLabel::Key::Nose};
    jump.gameEvent->measurementDirection = Common::MeasurementDirection::UpOnly;
    jump.gameEvent->verticalDistance = 0.08f;
    jump.gameEvent->timeWindow = 0.4f;

    // Both spawners sit on the shared arena object and are told apart by their `player` value
    // alone.
    auto& spawner = arena.AddComponent<CatSpawner>();
    spawner.player = player;
    spawner.rule = &rule;
    spawner.stack = &stack;
    spawner.stackChanged = &changed;
    spawner.bus = kit.core->gameEventChannel;
}

}  // namespace

// Gives ten points per unit of height, rounded to the nearest whole: 2.34 gives 23 and 2.36 gives
// 24. Heights of 0 or less score 0, and so do NaN and infinity, for which lround has no usable
// result.
int CatStackScene::PointsForHeight(float height) {
    if (!std::isfinite(height) || height <= 0.0f) return 0;
    return static_cast<int>(std::lround(height * 10.0f));
}

std::string CatStackScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-hopping.json");
}

void CatStackScene::Register(CatStackSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &CatStackScene::Build, std::move(settings));
}

void RegisterCatStackScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput<CatStackSceneSettings>(CatStackScene::kSceneName, &CatStackScene::Build, std::move(input));
}

void CatStackScene::Build(engine::Scene& scene, const CatStackSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Seeded before anything is built, so the draws made from here on, such as the cats' speeds,
    // start from the same state in each run with that seed.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // CatBehaviour looks this layer up by name. The name must be set before a cat drops or walks
    // off, or the move to the layer fails with an error in the log.
    engine::LayerMask::SetLayerName(kCollisionFreeLayer, CatBehaviour::kCollisionFreeLayer);
    // Cats walking off and saucers flying away touch nothing but the ground; the walls only guide
    // the carried cats.
    for (int layer : {kCatLayer, kCollisionFreeLayer, kWallLayer, kStackLayer}) {
        // The list includes the layer itself, so cats walking off and drifting saucers pass
        // through one another too.
        engine::Physics2D::IgnoreLayerCollision(kCollisionFreeLayer, layer);
    }
    engine::Physics2D::IgnoreLayerCollision(kWallLayer, kStackLayer);
    // Layer 0 holds what is given no layer of its own here, such as a saucer still being carried,
    // so a wall turns the cat without catching on its saucer.
    engine::Physics2D::IgnoreLayerCollision(kWallLayer, 0);

    MiniGameSceneOptions options;
    options.gameId = GameId::CatStack;
    options.logName = "CatStack";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_CAT_STACK;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& ruleObject = scene.CreateGameObject("CatStackRule");
    auto& rule = ruleObject.AddComponent<TwoPlayerPointsRule>();
    // The rule takes its core and session from the kit, so it can only be set up after the kit is
    // built, and it must exist before the two halves that award points through it.
    rule.gameCore = kit.core;
    rule.sessionController = kit.session;
    rule.logName = "CatStack";

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    engine::GameObject& ground = MiniGameSceneKit::StaticBox(scene, arena, "Ground", {0.0f, 0.15f}, {40.0f, 0.3f});
    // The ground reaches 20 units to each side, well past the 10.6 at which a cat is removed, so a
    // cat walking off has floor under it all the way.
    ground.SetTag(kGroundTag);
    MiniGameSceneKit::Rectangle(ground, {40.0f, 0.3f}, engine::Color::FromBytes(90, 150, 70), 5);
    // One wall serves both halves, which is why it is made here and not in MakeHalf.
    engine::GameObject& middle = MiniGameSceneKit::StaticBox(scene, arena, "MiddleWall", {0.0f, 8.4f}, {0.3f, 3.2f});
    middle.SetTag(CatBehaviour::kWallTag);
    middle.SetLayer(kWallLayer);
    MiniGameSceneKit::Rectangle(middle, {0.3f, 3.2f}, engine::Color::FromBytes(120, 120, 140).WithAlpha(0.6f), 5);
    for (int player = 0; player < 2; ++player) MakeHalf(scene, arena, player, kit, rule);
}

}  // namespace Fizzmoor::CatStack
