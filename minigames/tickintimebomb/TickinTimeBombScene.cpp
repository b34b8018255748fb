/*
 * Builds the scene in which two players bat a bomb about and score the balloons its blast reaches.
 * Build lays out walls, hands, score controllers and balloon bunches and puts a BombRound on the
 * arena. The round asks the respawn filter for a bomb, and the filter's event leads to Spawn. The
 * new bomb's Fuse burns down and calls Blast, which scores the hits, bursts the balloons, destroys
 * the bomb and starts the wait for the next request. Everything depends on the shared game state:
 * outside play the fuse stands still, and at the end the ticking is muted.
 */
#include "minigames/tickintimebomb/TickinTimeBombScene.h"

#include "buildingblocks/followers/PoseFollower.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/time/Time.h"
#include "gameruntime/eventbus/GameStateChannel.h"
#include "gameruntime/sessions/PointsScoreController.h"
#include "gameruntime/ui/PopScore.h"
#include "minigames/common/BodyPointChaser.h"
#include "minigames/common/Bomb.h"
#include "minigames/common/BombRespawnFilter.h"
#include "minigames/common/MiniGameSceneKit.h"
#include "minigames/common/SynthLoops.h"
#include "minigames/common/SynthTones.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Fizzmoor::TickinTimeBomb {
namespace {

using Fizzmoor::Common::Bomb;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::MiniGameSceneKit;
using Scene = TickinTimeBombScene;

// World x runs from -kHalfWidth to kHalfWidth with 0 in the middle of the picture, while y starts
// at 0 at the floor.
constexpr float kHalfWidth = MiniGameSceneKit::kWorldWidth * 0.5f;
// The bomb stays below the HUD along the top of the picture.
constexpr float kCeilingY = 9.5f;
// BombFlight knows the floor by this name, so the wall made in Build has to carry it or the bomb
// gets no kick upwards.
constexpr const char* kFloorName = "Floor";
// Upward speed the floor gives the bomb: it rises about 6 units, to where the hands are.
constexpr float kFloorKick = 5.5f;
const engine::Color kShell = engine::Color::FromBytes(35, 35, 45);
const engine::Color kCord = engine::Color::FromBytes(200, 170, 110);
const engine::Color kSpark = engine::Color::FromBytes(255, 200, 60);
const engine::Color kFlash = engine::Color::FromBytes(255, 120, 40);

// Both Playing and CountingDown count as play. Without a state channel the answer is no, so a fuse
// that was never given one does not burn.
bool Active(const std::shared_ptr<Common::GameStateChannel>& states) {
    if (!states) return false;
    const GameState state = states->gameState.Value();
    return state == GameState::Playing || state == GameState::CountingDown;
}

engine::GameObject& Child(engine::GameObject& parent, const char* name, glm::vec2 at) {
    engine::GameObject& child = parent.scene()->CreateGameObject(name, &parent);
    child.transform().SetLocalPosition({at, 0.0f});
    return child;
}

// The slowest particles fly at 0.4 of the given speed: 7 gives a range of 2.8 to 7. Order 26 draws
// them over the bomb and the flash, which go up to 24, and under the pop scores at 30.
engine::Prefab BurstOf(engine::Color colour, int count, float speed) {
    Common::ParticleBurstOptions burst;
    burst.color = colour;
    burst.count = count;
    burst.lifetime = {0.25f, 0.55f};
    burst.speed = {0.4f * speed, speed};
    burst.size = {0.08f, 0.2f};
    burst.gravity = 0.3f;
    burst.order = 26;
    return MiniGameSceneKit::ParticleBurstPrefab("Burst", burst);
}

// The flash of a blast: a disc as wide as the blast that fades out in a moment.
class BlastFlash : public engine::Component {
public:
    engine::Ref<engine::ShapeRenderer> disc;

    void OnFrame() override {
        age_ += engine::Time::deltaTime();
        // k runs from 0 to 1 over the 0.4 s. Halfway, at 0.2 s, the disc has 80 % of the blast
        // radius and an alpha of 0.35. The cap at 1 keeps a long frame from growing the disc past
        // the blast or making alpha negative.
        const float k = std::min(1.0f, age_ / kSeconds);
        if (engine::ShapeRenderer* d = disc.get()) {
            d->radius = Scene::kBlastRadius * (0.6f + 0.4f * k);
            d->color = kFlash.WithAlpha(0.7f * (1.0f - k));
        }
        if (k >= 1.0f) engine::Destroy(&gameObject());
    }

private:
    static constexpr float kSeconds = 0.4f;
    float age_ = 0.0f;
};

// A pop score as world text: its PopScore's points, in the colour of the player they are for
// (left of the blast player 1, right of it player 2, at the blast the one player who scored).
class PopScoreText : public engine::Component {
public:
    engine::Ref<Common::PopScore> pop;
    engine::Ref<engine::TextRenderer> text;
    float blastX = 0.0f;
    int soleScorer = 0;

    void OnStarted() override {
        const float x = transform().position().x;
        // One unit to either side still counts as being at the blast. For a blast at x = 3, a pop
        // at 1.5 belongs to player 1, one at 4.5 to player 2, and one at 3.4 to the sole scorer.
        const int player = x < blastX - 1.0f ? 0 : x > blastX + 1.0f ? 1 : soleScorer;
        if (engine::TextRenderer* t = text.get()) t->style.color = MiniGameSceneKit::PlayerColor(player);
    }

    void OnFrame() override {
        const Common::PopScore* p = pop.get();
        engine::TextRenderer* t = text.get();
        // Copied anew each frame, so it does not matter whether the score is set before or after
        // this component starts. Only a positive score gets a plus sign; a negative one brings its
        // own minus.
        if (p && t) t->text = p->score > 0 ? fmt::format("+{}", p->score) : fmt::format("{}", p->score);
    }
};

engine::Prefab PopScoreTemplate(float blastX, int soleScorer) {
    // Both values are captured by copy, because the function runs later, when a pop is made from
    // the prefab.
    return engine::Prefab{"PopScore", [blastX, soleScorer](engine::GameObject& root) {
        auto& pop = root.AddComponent<Common::PopScore>();
        pop.animationYDelta = 1.6f;
        pop.animationDuration = 1.4f;
        auto& text = root.AddComponent<engine::TextRenderer>();
        text.style.font = "DejaVuSans-Bold";
        text.style.fontSize = 64;
        text.style.alignment = engine::TextAlignment::Center;
        text.style.verticalAlignment = engine::TextVerticalAlignment::Middle;
        text.pixelsPerUnit = 70.0f;
        text.sortingOrder = 30;
        auto& shown = root.AddComponent<PopScoreText>();
        shown.pop = &pop;
        shown.text = &text;
        shown.blastX = blastX;
        shown.soleScorer = soleScorer;
    }};
}

// Keeps a bomb in play and readable: never faster than kMaxBombSpeed, back over the middle when
// it ever leaves the picture, and a knock sound when a hand bats it.
class BombFlight : public engine::Component {
public:
    engine::Ref<engine::Rigidbody2D> body;
    std::shared_ptr<engine::AudioClip> knock;

    void OnPhysicsStep() override {
        engine::Rigidbody2D* b = body.get();
        if (!b) return;
        const glm::vec2 at = b->position();
        // The test for finite numbers has to be explicit: every comparison with NaN is false, so a
        // broken position would otherwise pass as being inside. The margins lie beyond the walls'
        // inner faces, so a bomb pressed a little into a wall is not taken back.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || std::abs(at.x) > kHalfWidth + 1.5f || at.y < -1.5f ||
            at.y > kCeilingY + 2.0f) {
            engine::LogWarning(fmt::format("TickinTimeBomb: the bomb left the picture at ({}, {}); it comes back over the middle",
                                           at.x, at.y));
            b->SetPosition({0.0f, kCeilingY - 0.8f});
            // The speed is cleared along with the move, or whatever threw the bomb out could throw
            // it out again from the middle.
            b->SetVelocity({0.0f, 0.0f});
            return;
        }
        const glm::vec2 velocity = b->velocity();
        const float speed = glm::length(velocity);
        if (!std::isfinite(speed)) {
            b->SetVelocity({0.0f, 0.0f});
        } else if (speed > Scene::kMaxBombSpeed) {
            // Scaling the whole vector keeps the direction: at twice the limit both parts are
            // halved.
            b->SetVelocity(velocity * (Scene::kMaxBombSpeed / speed));
        }
    }

    void OnContactBegan2D(const engine::Collision2D& collision) override {
        if (!collision.collider) return;
        if (collision.collider->gameObject().name() == std::string(kFloorName)) {
            // The floor springs the bomb back up into the hands' reach.
            if (engine::Rigidbody2D* b = body.get()) {
                const glm::vec2 v = b->velocity();
                // The kick is a minimum, not an addition: -3 becomes 5.5, while a bomb already
                // rising at 7 keeps its 7. The sideways speed is left alone.
                b->SetVelocity({v.x, std::max(v.y, kFloorKick)});
            }
            return;
        }
        if (collision.collider->gameObject().layer() != Scene::kHandLayer) return;
        // A bomb resting against a moving hand can begin contact many times in a row; at most one
        // knock sounds every 0.15 s.
        if (engine::Time::time() - lastKnock_ < 0.15) return;
        lastKnock_ = engine::Time::time();
        const glm::vec3 at = transform().position();
        engine::AudioSource::PlayClipAtPoint(knock, {at.x, 1.0f, -10.0f}, 0.5f);
    }

private:
    // Starts below zero so that a knock at time 0 is not swallowed.
    double lastKnock_ = -1.0;
};

// Fuse calls the round's Blast and the round's Spawn makes a Fuse. The name is enough for the
// reference in Fuse, and the functions that need both classes whole are defined after them.
class BombRound;

// One bomb's fuse: it burns while the game is on (the cord shortens, the spark flickers, the tick
// hurries and the last seconds show on the bomb), then the round blows the bomb up. Once the game
// is over it burns no more.
class Fuse : public engine::Component {
public:
    std::shared_ptr<Common::GameStateChannel> states;
    engine::Ref<BombRound> round;
    engine::Ref<engine::AudioSource> ticking;
    engine::Ref<engine::TextRenderer> count;
    engine::Ref<engine::ShapeRenderer> shell;
    engine::Ref<engine::ShapeRenderer> cord;
    engine::Ref<engine::GameObject> spark;
    engine::Ref<engine::GameObject> reach;  // the blast's reach, shown in the last seconds
    float left = Scene::kFuseSeconds;

    void OnFrame() override;
};

// One player's balloons, over the other player's half: kBalloonsPerPlayer of them, each burst one
// back after kRefillSeconds at a free place. Each is a trigger circle on the bomb's blast layer,
// tagged with the player who scores it.
class BalloonBunch : public engine::Component {
public:
    int player = 0;
    engine::Ref<engine::GameObject> container;
    std::shared_ptr<engine::AudioClip> pop = Common::SynthTones::Hit();

    // The first balloons wait for the start because Build sets the player and the container only
    // after it has added the component.
    void OnStarted() override {
        for (int i = 0; i < Scene::kBalloonsPerPlayer; ++i) Inflate();
    }

    void OnFrame() override {
        const float dt = engine::Time::deltaTime();
        for (float& wait : refills_) wait -= dt;
        // Each wait starts at the same length and all shrink together, so the list stays in order
        // of expiry and only its front needs a look. It is a loop because two balloons burst by
        // one blast come due in the same frame.
        while (!refills_.empty() && refills_.front() <= 0.0f) {
            refills_.erase(refills_.begin());
            Inflate();
        }
        // The balloons bob a little; only their look moves, their trigger stays.
        bob_ += dt;
        if (engine::GameObject* c = container.get()) {
            int k = 0;
            for (engine::Transform* balloon : c->transform().children()) {
                if (balloon->childCount() > 0) {
                    // Child 0 is the look, which Inflate creates as the balloon's first child.
                    // Moving it alone leaves the trigger where the blast looks for it. The 1.3 per
                    // balloon puts neighbours out of step.
                    balloon->GetChild(0)->SetLocalPosition({0.0f, 0.12f * std::sin(1.7f * bob_ + 1.3f * static_cast<float>(k)), 0.0f});
                }
                ++k;
            }
        }
    }

    // Takes one balloon out and queues one in return, which keeps the bunch at its size. It must
    // therefore be called once for a balloon; a second call would queue one too many.
    void Burst(engine::GameObject& balloon) {
        const glm::vec3 at = balloon.transform().position();
        engine::Instantiate(BurstOf(MiniGameSceneKit::PlayerColor(player), 10, 3.5f), *gameObject().scene(), at);
        engine::AudioSource::PlayClipAtPoint(pop, {at.x, 1.0f, -10.0f}, 0.5f);
        engine::Destroy(&balloon);
        refills_.push_back(Scene::kRefillSeconds);
    }

private:
    void Inflate() {
        engine::GameObject* c = container.get();
        if (!c) return;
        // Over the other player's half, clear of the floor, the top edge and this bunch's others.
        const float side = player == 0 ? 1.0f : -1.0f;
        glm::vec2 place{0.0f};
        // At most twelve tries. If none finds a free place, the last one is used anyway, so a
        // crowded half costs some overlap but neither an endless loop nor a lost balloon.
        for (int attempt = 0; attempt < 12; ++attempt) {
            place = {side * engine::Random::Range(1.3f, kHalfWidth - 0.8f), engine::Random::Range(1.6f, 8.6f)};
            bool free = true;
            for (engine::Transform* other : c->transform().children()) {
                const glm::vec3 o = other->position();
                // The distance is between centres, and only this bunch's container is searched, so
                // the other player's balloons do not count.
                if (glm::length(glm::vec2(o.x, o.y) - place) < 1.5f) free = false;
            }
            if (free) break;
        }
        engine::GameObject& balloon = c->scene()->CreateGameObject(player == 0 ? "Balloon1" : "Balloon2", c);
        // Off until tag, layer, place and trigger are set, so a blast cannot find it half made.
        balloon.SetActive(false);
        balloon.SetTag(player == 0 ? "Player1" : "Player2");
        balloon.SetLayer(engine::LayerMask::NameToLayer(Bomb::kBlastLayer));
        balloon.transform().SetPosition({place, 0.0f});
        auto& trigger = balloon.AddComponent<engine::CircleCollider2D>();
        trigger.SetRadius(Scene::kBalloonRadius);
        trigger.SetIsTrigger(true);
        engine::GameObject& look = Child(balloon, "Look", {0.0f, 0.0f});
        const engine::Color colour = MiniGameSceneKit::PlayerColor(player);
        MiniGameSceneKit::Rectangle(Child(look, "String", {0.0f, -0.75f}), {0.03f, 0.6f}, engine::Color::FromBytes(240, 240, 240), 6);
        auto& knot = Child(look, "Knot", {0.0f, -0.47f}).AddComponent<engine::ShapeRenderer>();
        knot.shape = engine::ShapeKind::Polygon;
        knot.points = {{-0.08f, -0.06f}, {0.08f, -0.06f}, {0.0f, 0.06f}};
        knot.color = colour;
        knot.sortingOrder = 7;
        MiniGameSceneKit::Circle(look, Scene::kBalloonRadius, colour.WithAlpha(0.92f), 7);
        MiniGameSceneKit::Circle(Child(look, "Shine", {-0.15f, 0.16f}), 0.09f, engine::Color::White().WithAlpha(0.8f), 8);
        balloon.SetActive(true);
    }

    std::vector<float> refills_;
    float bob_ = 0.0f;
};

// The round of bombs: the first one when play starts, the next kRespawnSeconds after each blast
// (through the respawn filter, so none comes once the game is over), the blast's points, and the
// bomb's ticking paused when the game ends.
class BombRound : public engine::Component {
public:
    std::shared_ptr<Common::GameStateChannel> states;
    engine::Ref<Common::BombRespawnFilter> filter;
    std::array<engine::Ref<Common::PointsScoreController>, 2> points;
    std::array<engine::Ref<BalloonBunch>, 2> balloons;
    engine::Ref<engine::GameObject> arena;
    std::shared_ptr<engine::AudioClip> ticking = Common::SynthLoops::Ticking();
    std::shared_ptr<engine::AudioClip> bang = Common::SynthTones::Break();
    std::shared_ptr<engine::AudioClip> knock = Common::SynthTones::Tick();
    int blasts = 0;

    void OnFrame() override {
        Common::BombRespawnFilter* f = filter.get();
        if (!f || !states) return;
        const GameState state = states->gameState.Value();
        // The flag makes the first request happen once. Later bombs come only from the wait that a
        // blast starts.
        if (Active(states) && !started_) {
            started_ = true;
            f->RespawnIfNeeded();
        }
        // Zero means that nothing is pending, so crossing it asks for one bomb and no more. The
        // wait runs on in any game state; it is the filter that turns a request down.
        if (wait_ > 0.0f) {
            wait_ -= engine::Time::deltaTime();
            if (wait_ <= 0.0f) f->RespawnIfNeeded();
        }
        // Runs once, and only when a game was begun, so an ending that comes without play mutes
        // nothing.
        if (started_ && !muted_ && (state == GameState::Ending || state == GameState::Ended)) {
            muted_ = true;
            f->MuteBombAudio();
        }
    }

    // Drops a new bomb in over the middle (the respawn filter's event).
    void Spawn();

    // The fuse ran out.
    void Blast(engine::GameObject& bombObject) {
        Bomb* bomb = bombObject.GetComponent<Bomb>();
        if (!bomb) {
            engine::LogError(fmt::format("TickinTimeBomb: {} has no bomb to blow up", bombObject.GetSceneObjectPath()));
            engine::Destroy(&bombObject);
            return;
        }
        // Position and hits are taken while the bomb still exists; the flash, the particles and
        // the log line use them further down.
        const glm::vec3 at = bombObject.transform().position();
        const Bomb::BlastHits reached = bomb->FindBlastHits();
        // The template has to be ready before the next call shows the scores, yet its colour
        // depends on who is hit. So the hits are looked up once beforehand: with none for player
        // 1, a pop at the blast itself goes to player 2, otherwise to player 1.
        bomb->popScoreTemplate = PopScoreTemplate(at.x, reached.playerOne.empty() ? 1 : 0);
        const Bomb::BlastHits hits = bomb->RaycastAndShowScore();
        const std::array<const std::vector<engine::Collider2D*>*, 2> byPlayer{&hits.playerOne, &hits.playerTwo};
        std::array<int, 2> scored{0, 0};
        for (size_t p = 0; p < 2; ++p) {
            const int n = static_cast<int>(byPlayer[p]->size());
            Common::PointsScoreController* controller = points[p].get();
            // With no hits the controller is left alone, so a miss does not send an update of 0
            // points.
            if (n > 0 && controller) {
                scored[p] = Bomb::PointsForHits(controller->GetPointLevels(), n);
                controller->UpdatePointsByDelta(scored[p]);
            }
            // The objects are gathered before the first one is burst, so no collider is read once
            // balloons are being destroyed.
            std::vector<engine::GameObject*> burst;
            for (engine::Collider2D* hit : *byPlayer[p]) burst.push_back(&hit->gameObject());
            for (engine::GameObject* balloon : burst) {
                // Hits tagged for a player come from that player's own bunch, which hangs over the
                // other half. The same index therefore picks both the controller and the bunch to
                // refill.
                if (BalloonBunch* bunch = balloons[p].get()) bunch->Burst(*balloon);
            }
        }
        ++blasts;
        engine::LogInfo(fmt::format("TickinTimeBomb: blast {} at ({:.1f}, {:.1f}): {} balloons of player 1 (+{}), {} of player 2 (+{})",
                                    blasts, at.x, at.y, hits.playerOne.size(), scored[0], hits.playerTwo.size(), scored[1]));
        // A child of the arena and not of the bomb, since the bomb is destroyed in this same call.
        engine::GameObject& flash = gameObject().scene()->CreateGameObject("BlastFlash", arena.get());
        flash.transform().SetPosition(at);
        // Radius and alpha match what BlastFlash sets at its very start, so the first picture
        // shows no jump.
        flash.AddComponent<BlastFlash>().disc = &MiniGameSceneKit::Circle(flash, Scene::kBlastRadius * 0.6f, kFlash.WithAlpha(0.7f), 24);
        engine::Instantiate(BurstOf(kSpark, 24, 7.0f), *gameObject().scene(), at);
        engine::AudioSource::PlayClipAtPoint(bang, {at.x, 1.0f, -10.0f}, 0.9f);
        engine::Destroy(&bombObject);
        // This is the only place that starts the wait, so the next bomb is timed from the blast
        // and not from the previous drop.
        wait_ = Scene::kRespawnSeconds;
    }

private:
    bool started_ = false;
    bool muted_ = false;
    float wait_ = 0.0f;
};

void Fuse::OnFrame() {
    // The time left is not touched here, so the fuse keeps its value while play is off. The two
    // checks of activeSelf avoid switching off again what is off already.
    if (!Active(states)) {
        // Over: the spark goes out and the bomb is a dud.
        if (engine::GameObject* s = spark.get(); s && s->activeSelf()) s->SetActive(false);
        if (engine::GameObject* r = reach.get(); r && r->activeSelf()) r->SetActive(false);
        return;
    }
    left -= engine::Time::deltaTime();
    // The burnt share, from 0 to 1. On the last frame the time left can fall below zero, and the
    // clamp keeps pitch and cord within their ranges. The pitch climbs from 1 to 2.5 and is 1.75
    // at the half.
    const float burnt = std::clamp(1.0f - left / Scene::kFuseSeconds, 0.0f, 1.0f);
    if (engine::AudioSource* t = ticking.get()) t->SetPitch(1.0f + 1.5f * burnt);
    if (engine::ShapeRenderer* c = cord.get()) {
        // The length shrinks from 0.54 to 0.04. The box is placed by its centre, so moving that by
        // half the length keeps the lower end fixed on the cap while the upper end sinks. Half
        // burnt, the cord is 0.29 long and the spark sits 0.39 above the shell.
        const float length = 0.5f * (1.0f - burnt) + 0.04f;
        c->size = {0.08f, length};
        c->transform().SetLocalPosition({0.0f, Scene::kBombRadius + 0.1f + 0.5f * length, 0.0f});
        if (engine::GameObject* s = spark.get()) {
            s->transform().SetLocalPosition({0.0f, Scene::kBombRadius + 0.1f + length, 0.0f});
            // Tied to the time left, the flicker swings the scale between 0.8 and 1.2.
            s->transform().SetLocalScale(glm::vec3(0.8f + 0.4f * std::abs(std::sin(40.0f * left))));
        }
    }
    const bool last = left < 3.0f;
    // Rounded up, so 2.3 s shows 3 and 0.4 s shows 1. The floor of 0.01 keeps the 1 on the final
    // frame, where the time may already be at or below zero.
    if (engine::TextRenderer* c = count.get()) c->text = last ? fmt::format("{}", static_cast<int>(std::ceil(std::max(left, 0.01f)))) : "";
    if (engine::ShapeRenderer* s = shell.get()) {
        // In the last second the shell flashes red, faster and faster.
        const bool red = left < 1.0f && std::sin(30.0f / std::max(left, 0.1f)) > 0.0f;
        s->color = red ? engine::Color::FromBytes(210, 40, 30) : kShell;
    }
    if (engine::GameObject* r = reach.get(); r && r->activeSelf() != last) r->SetActive(last);
    // Last on purpose: both branches destroy the bomb that carries this fuse, so nothing may use
    // its parts afterwards.
    if (left <= 0.0f) {
        if (BombRound* r = round.get()) {
            r->Blast(gameObject());
        } else {
            engine::LogError("TickinTimeBomb: a bomb's fuse ran out with no round to blow it up");
            engine::Destroy(&gameObject());
        }
    }
}

void BombRound::Spawn() {
    engine::GameObject* parent = arena.get();
    Common::BombRespawnFilter* f = filter.get();
    // Without an arena or a filter no bomb is made: the one is its parent, the other holds its
    // sound for muting.
    if (!parent || !f) return;
    engine::Scene& scene = *parent->scene();
    engine::GameObject& bombObject = scene.CreateGameObject("Bomb", parent);
    // Off while it is put together, so physics, fuse and ticking do not begin before their parts
    // are linked.
    bombObject.SetActive(false);
    bombObject.SetLayer(Scene::kBombLayer);
    // Just below the ceiling at y = 8.7 and at most 1.2 from the middle, so neither player is
    // clearly favoured.
    bombObject.transform().SetPosition({engine::Random::Range(-1.2f, 1.2f), kCeilingY - 0.8f, 0.0f});
    auto& body = bombObject.AddComponent<engine::Rigidbody2D>();
    // A quarter of gravity makes the bomb float enough to be batted. It also sets how high the
    // floor's kick carries: under the usual 9.81, 5.5 squared over 2 x 0.25 x 9.81 is about 6.2
    // units before drag, so the two values should be changed together.
    body.SetGravityScale(0.25f);
    // The mass is set by hand, so changing a radius does not change how the bomb answers to a
    // hand.
    body.SetUseAutoMass(false);
    body.SetMass(0.4f);
    body.SetDrag(0.15f);
    // Cord, spark and number are children of the bomb and would turn with it; the number has to
    // stay upright.
    body.SetFreezeRotation(true);
    body.SetVelocity({engine::Random::Range(-1.5f, 1.5f), -1.5f});
    auto& shape = bombObject.AddComponent<engine::CircleCollider2D>();
    shape.SetRadius(Scene::kBombRadius);
    shape.SetBounciness(0.7f);
    shape.SetFriction(0.2f);
    // The blast's circle: a trigger that touches nothing, on a layer of its own.
    engine::GameObject& blastObject = Child(bombObject, "Blast", {0.0f, 0.0f});
    blastObject.SetLayer(Scene::kBlastLayer);
    auto& blast = blastObject.AddComponent<engine::CircleCollider2D>();
    blast.SetRadius(Scene::kBlastRadius);
    blast.SetIsTrigger(true);
    // No density, so the wide circle adds no weight to the bomb it belongs to.
    blast.SetDensity(0.0f);

    // A light rim keeps the dark bomb visible over a dark picture.
    MiniGameSceneKit::Circle(Child(bombObject, "Rim", {0.0f, 0.0f}), Scene::kBombRadius + 0.07f, engine::Color::FromBytes(245, 245, 235), 19);
    auto& shell = MiniGameSceneKit::Circle(bombObject, Scene::kBombRadius, kShell, 20);
    MiniGameSceneKit::Circle(Child(bombObject, "Shine", {-0.2f, 0.2f}), 0.12f, engine::Color::White().WithAlpha(0.55f), 21);
    MiniGameSceneKit::Rectangle(Child(bombObject, "Cap", {0.0f, Scene::kBombRadius + 0.02f}), {0.3f, 0.16f},
                                engine::Color::FromBytes(90, 90, 100), 21);
    auto& cord = MiniGameSceneKit::Rectangle(Child(bombObject, "Cord", {0.0f, Scene::kBombRadius + 0.35f}), {0.08f, 0.5f}, kCord, 21);
    engine::GameObject& spark = Child(bombObject, "Spark", {0.0f, Scene::kBombRadius + 0.6f});
    MiniGameSceneKit::Circle(spark, 0.13f, kSpark, 23);
    MiniGameSceneKit::Circle(Child(spark, "Core", {0.0f, 0.0f}), 0.06f, engine::Color::White(), 24);
    engine::GameObject& reach = Child(bombObject, "Reach", {0.0f, 0.0f});
    // The same radius as the blast trigger, so the warning shows exactly the area in which
    // balloons will be hit. At order 5 it stays behind balloons and hands.
    MiniGameSceneKit::Circle(reach, Scene::kBlastRadius, engine::Color::FromBytes(255, 80, 40).WithAlpha(0.16f), 5);
    reach.SetActive(false);
    engine::GameObject& countObject = Child(bombObject, "Count", {0.0f, -0.02f});
    auto& count = countObject.AddComponent<engine::TextRenderer>();
    count.style.font = "DejaVuSans-Bold";
    count.style.fontSize = 48;
    count.style.color = engine::Color::White();
    count.style.alignment = engine::TextAlignment::Center;
    count.style.verticalAlignment = engine::TextVerticalAlignment::Middle;
    count.pixelsPerUnit = 70.0f;
    count.sortingOrder = 22;

    auto& bomb = bombObject.AddComponent<Bomb>();
    // The wide blast circle, not the solid shell: this is the area in which the bomb looks for
    // balloons.
    bomb.mCollider2D = &blast;
    bomb.pointsScoreController = points[0];  // both players' levels are the same
    auto& sound = bombObject.AddComponent<engine::AudioSource>();
    sound.SetClip(ticking);
    sound.SetLoop(true);
    sound.SetVolume(0.45f);
    sound.SetPlayOnAwake(true);
    // Sounds of bombs that are gone leave empty references behind. They are dropped before the new
    // one is added, or the list would grow by one with each bomb.
    f->bombSounds.erase(std::remove_if(f->bombSounds.begin(), f->bombSounds.end(), [](const auto& ref) { return !ref.get(); }),
                        f->bombSounds.end());
    f->bombSounds.push_back(&sound);
    auto& flight = bombObject.AddComponent<BombFlight>();
    flight.body = &body;
    flight.knock = knock;
    auto& fuse = bombObject.AddComponent<Fuse>();
    fuse.states = states;
    fuse.round = this;
    fuse.ticking = &sound;
    fuse.count = &count;
    fuse.shell = &shell;
    fuse.cord = &cord;
    fuse.spark = &spark;
    fuse.reach = &reach;
    // Everything is wired by now, so the bomb may start to fall, burn and tick.
    bombObject.SetActive(true);
}

// A hand: a round mitten in the player's colour chasing the wrist, solid to the bomb only; it is
// gone while its wrist is not seen (a player who left does not leave a wall behind).
class HandPresence : public engine::Component {
public:
    engine::Ref<Common::BodyPointChaser> chaser;
    engine::Ref<engine::Collider2D> collider;
    engine::Ref<engine::GameObject> look;

    void OnPhysicsStep() override {
        const Common::BodyPointChaser* c = chaser.get();
        glm::vec2 target;
        // Only the returned yes or no is used; the chaser does the moving itself. A missing chaser
        // counts as a wrist that is not seen.
        const bool seen = c && c->Target(target);
        // Collider and look follow the same answer, so an invisible hand cannot stop the bomb.
        // Each is switched only on a change, not at every step.
        if (engine::Collider2D* shape = collider.get(); shape && shape->enabled() != seen) shape->SetEnabled(seen);
        if (engine::GameObject* l = look.get(); l && l->activeSelf() != seen) l->SetActive(seen);
    }
};

void MakeHand(engine::Scene& scene, engine::GameObject& parent, int player, Common::PoseFollower& follower, CustomLabel::Key wrist) {
    engine::GameObject& hand = scene.CreateGameObject(player == 0 ? "Hand1" : "Hand2", &parent);
    hand.SetLayer(Scene::kHandLayer);
    hand.transform().SetPosition({player == 0 ? -4.0f : 4.0f, 5.0f, 0.0f});
    auto& body = hand.AddComponent<engine::Rigidbody2D>();
    // Kinematic: the hand pushes the bomb but is not pushed back by it, so it stays with the
    // wrist.
    body.SetBodyType(engine::RigidbodyType2D::Kinematic);
    auto& shape = hand.AddComponent<engine::CircleCollider2D>();
    shape.SetRadius(Scene::kHandRadius);
    auto& chaser = hand.AddComponent<Common::BodyPointChaser>();
    chaser.body = &body;
    chaser.points = {follower.GetPoseNodeObject(wrist)};
    // A limit on the chase, so a wrist that jumps in the tracking does not carry the hand across
    // the picture in one step.
    chaser.maxSpeed = 22.0f;
    engine::GameObject& look = Child(hand, "Mitten", {0.0f, 0.0f});
    MiniGameSceneKit::Circle(look, Scene::kHandRadius, engine::Color::White().WithAlpha(0.9f), 17);
    MiniGameSceneKit::Circle(Child(look, "Palm", {0.0f, 0.0f}), Scene::kHandRadius - 0.08f, MiniGameSceneKit::PlayerColor(player), 18);
    auto& presence = hand.AddComponent<HandPresence>();
    presence.chaser = &chaser;
    presence.collider = &shape;
    presence.look = &look;
}

// What touches what: the bomb bounces off the hands and the walls; hands, walls and the blast's
// circle touch nothing else; balloons are only found by the blast. Set for every layer, since the
// settings outlive the scene that made them.
void SetCollisions() {
    const int water = engine::LayerMask::NameToLayer(Bomb::kBlastLayer);
    // The last argument is true where two layers are to ignore each other. Bomb and hand, and bomb
    // and wall, are reached from both sides of the pair, so the lines must agree; if one changes
    // alone, the later call decides.
    for (int layer = 0; layer < engine::LayerMask::kLayerCount; ++layer) {
        engine::Physics2D::IgnoreLayerCollision(Scene::kBombLayer, layer, layer != Scene::kHandLayer && layer != Scene::kWallLayer);
        engine::Physics2D::IgnoreLayerCollision(Scene::kHandLayer, layer, layer != Scene::kBombLayer);
        engine::Physics2D::IgnoreLayerCollision(Scene::kWallLayer, layer, layer != Scene::kBombLayer);
        engine::Physics2D::IgnoreLayerCollision(Scene::kBlastLayer, layer, true);
    }
    // A negative number means that the layer's name is not known, and then there is nothing to
    // set.
    if (water >= 0) {
        for (int layer : {Scene::kBombLayer, Scene::kHandLayer, Scene::kWallLayer, Scene::kBlastLayer}) {
            engine::Physics2D::IgnoreLayerCollision(water, layer, true);
        }
    }
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. Both players' controllers get this one table.
const std::vector<int32_t>& TickinTimeBombScene::PointLevels() {
    static const std::vector<int32_t> levels{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    return levels;
}

std::string TickinTimeBombScene::RecordingPath() {
    return Common::MiniGameSceneKit::BundledRecordingPath("two-players-batting-bombs.json");
}

void TickinTimeBombScene::Register(TickinTimeBombSceneSettings settings) {
    Common::MiniGameSceneKit::Register(kSceneName, &TickinTimeBombScene::Build, std::move(settings));
}

void RegisterTickinTimeBombScene(Lumo::DetectionInputOptions input) {
    Common::MiniGameSceneKit::RegisterOnInput<TickinTimeBombSceneSettings>(TickinTimeBombScene::kSceneName, &TickinTimeBombScene::Build,
                                                                           std::move(input));
}

void TickinTimeBombScene::Build(engine::Scene& scene, const TickinTimeBombSceneSettings& settings) {
    using namespace Fizzmoor::Common;
    // Comes before anything is placed, so with a seed the balloons and bombs repeat from game to
    // game. Without one the generator is left as it is.
    if (settings.randomSeed) engine::Random::InitState(*settings.randomSeed);
    // Done before any collider exists, so none can meet another under rules left by an earlier
    // scene.
    SetCollisions();

    MiniGameSceneOptions options;
    options.gameId = GameId::TickinTimeBomb;
    options.logName = "TickinTimeBomb";
    options.input = settings.input;
    options.bundledRecording = RecordingPath();
    options.withSetupScreen = settings.withSetupScreen;
    options.shortRule = LocalizedStringKey::MINIGAME_SHORT_RULE_TICKIN_TIME_BOMB;
    const MiniGameScene kit = MiniGameSceneKit::Build(scene, options);

    engine::GameObject& arena = scene.CreateGameObject("Arena");
    // Walls round the picture keep the bomb in play, the ceiling below the HUD's scores and timer;
    // a line marks the middle.
    const float height = MiniGameSceneKit::kWorldHeight;
    // Each box is one unit thick and set half a unit outwards, so its inner face lies on the edge:
    // the floor's top at 0, the ceiling's underside at 9.5. The extra 2 in length makes the boxes
    // overlap at the corners and leaves no gap there.
    const struct {
        const char* name;
        glm::vec2 centre;
        glm::vec2 size;
    } walls[] = {{kFloorName, {0.0f, -0.5f}, {2.0f * kHalfWidth + 2.0f, 1.0f}},
                 {"Ceiling", {0.0f, kCeilingY + 0.5f}, {2.0f * kHalfWidth + 2.0f, 1.0f}},
                 {"LeftWall", {-kHalfWidth - 0.5f, 0.5f * height}, {1.0f, height + 2.0f}},
                 {"RightWall", {kHalfWidth + 0.5f, 0.5f * height}, {1.0f, height + 2.0f}}};
    for (const auto& wall : walls) {
        engine::GameObject& object = MiniGameSceneKit::StaticBox(scene, arena, wall.name, wall.centre, wall.size);
        object.SetLayer(kWallLayer);
        if (auto* box = object.GetComponent<engine::BoxCollider2D>()) box->SetBounciness(0.75f);
    }
    MiniGameSceneKit::Rectangle(Child(arena, "Middle", {0.0f, 0.5f * height}), {0.06f, height}, engine::Color::White().WithAlpha(0.35f), 3);

    // The round and the filter need each other, so the round is made first and given its filter
    // below. Its OnFrame does nothing until then.
    auto& round = arena.AddComponent<BombRound>();
    round.states = kit.core->gameStateChannel;
    round.arena = &arena;
    auto& filter = arena.AddComponent<BombRespawnFilter>();
    filter.gameCore = kit.core;
    // The listener holds a Ref and not a plain pointer, so an event that comes after the round is
    // destroyed finds it empty and makes no bomb.
    filter.triggerRespawn.Add([r = engine::Ref<BombRound>(&round)] {
        if (BombRound* live = r.get()) live->Spawn();
    });
    round.filter = &filter;

    // Index 0 is player 1 throughout: scores, hands and balloons of one player share it, and Blast
    // relies on that when it pairs hits with controllers and bunches.
    for (int player = 0; player < 2; ++player) {
        BazaarPartyScoreController* scoreSide = kit.scores[static_cast<size_t>(player)];
        auto& points = scene.CreateGameObject(fmt::format("Points{}", player + 1), &scoreSide->gameObject())
                           .AddComponent<PointsScoreController>();
        points.player = player == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
        points.scoreController = scoreSide;
        points.pointLevels = PointLevels();
        round.points[static_cast<size_t>(player)] = &points;

        PoseFollower& follower = *kit.followers[static_cast<size_t>(player)];
        // Both hands are alike, each with its own chaser, so one wrist out of sight takes away
        // only its own hand.
        MakeHand(scene, arena, player, follower, CustomLabel::Key::LeftWrist);
        MakeHand(scene, arena, player, follower, CustomLabel::Key::RightWrist);

        engine::GameObject& container = scene.CreateGameObject(player == 0 ? "Balloons1" : "Balloons2", &arena);
        // Both bunches are components of the arena, but each has a container of its own. That
        // keeps the spacing check and the bobbing to its own balloons.
        auto& bunch = arena.AddComponent<BalloonBunch>();
        bunch.player = player;
        bunch.container = &container;
        round.balloons[static_cast<size_t>(player)] = &bunch;
    }
}

}  // namespace Fizzmoor::TickinTimeBomb
