/*
 * Builds the ready-made tweens for transforms, values, paths, punches and shakes, and finds or
 * controls existing ones through the current TweenManager. Most factories supply two closures: one
 * captures the start value when the tween first runs, the other writes the value for an eased
 * progress. What the first closure finds reaches the second through shared memory. Closures for
 * transforms hold a Ref to the game object and leave the transform alone once that object is gone.
 * Control by target or id first collects the matching tweens, then acts on that list and returns
 * its length.
 */
#include "engine/anim/Tweens.h"

#include "engine/anim/TweenManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace engine {
namespace {

constexpr float kTweensPi = 3.14159265358979f;

// A transform tween: get/set act on the object's transform while it is alive.
template <class T, class Get, class Set>
std::shared_ptr<Tweener> TransformTween(Transform& transform, T endValue, float duration, Get get, Set set) {
    // The closures keep this Ref and fetch the transform anew on each call; a captured Transform
    // reference would dangle once the object is destroyed.
    Ref<GameObject> owner(&transform.gameObject());
    return Tweens::To<T>(
        [owner, get]() -> T { return owner ? get(owner->transform()) : T{}; },
        [owner, set](T value) {
            if (owner) set(owner->transform(), value);
        },
        endValue, duration, owner.get());
}

// Offset of a punch at progress t: `vibrato` swings that shrink linearly to nothing.
float PunchWave(float t, int vibrato, float elasticity) {
    // Zero at and beyond both ends, so the punched value rests exactly on its start there,
    // whatever the sine rounds to.
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    // One swing is half a sine period, so forward and back swings alternate. With vibrato 2, t =
    // 0.25 gives 1 * 0.75 = 0.75 forward and t = 0.75 gives -1 * 0.25 = -0.25 back, which an
    // elasticity of 0.5 halves to -0.125. An elasticity of 0 removes the back swings altogether.
    float wave = std::sin(t * kTweensPi * static_cast<float>(std::max(1, vibrato))) * (1.0f - t);
    if (wave < 0.0f) wave *= std::clamp(elasticity, 0.0f, 1.0f);
    return wave;
}

template <class Get, class Set>
std::shared_ptr<Tweener> PunchTween(Transform& transform, const glm::vec3& punch, float duration, int vibrato,
                                    float elasticity, Get get, Set set) {
    Ref<GameObject> owner(&transform.gameObject());
    // Shared because the start closure writes it and the apply closure reads it; a copy captured
    // by value in each would leave the second one with zeros.
    auto start = std::make_shared<glm::vec3>(0.0f);
    auto tween = Tweener::Create(
        duration, [owner, start, get](Tweener&) {
            if (owner) *start = get(owner->transform());
        },
        [owner, start, punch, vibrato, elasticity, set](float t) {
            if (owner) set(owner->transform(), *start + punch * PunchWave(t, vibrato, elasticity));
        });
    // PunchWave shapes the motion itself, so it needs plain time as its progress; another ease
    // would space the swings unevenly.
    tween->SetEase(Ease::Linear);
    tween->SetTarget(owner.get());
    return tween;
}

// Repeatable pseudo-random value in [-1, 1] for a seed, a step and an axis.
float Jitter(unsigned seed, int step, int axis) {
    // Each input is multiplied by its own odd constant before the xor, so that step 1 on axis 0
    // and step 0 on axis 1 do not start from the same number. Unsigned arithmetic wraps on
    // overflow, which the mixing relies on.
    uint32_t x = seed * 0x9E3779B1u ^ static_cast<uint32_t>(step) * 0x85EBCA77u ^ static_cast<uint32_t>(axis) * 0xC2B2AE3Du;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    // Maps the full 32-bit range onto 0..1 and then onto -1..1. Inputs that are all zero stay zero
    // through the mixing and so give -1.
    return static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f;
}

std::shared_ptr<Tweener> RotateTween(Transform& transform, const glm::vec3& endValue, float duration,
                                     RotateMode mode, bool local) {
    Ref<GameObject> owner(&transform.gameObject());
    // The start is kept in two forms because the modes interpolate differently: startRotation
    // feeds the slerp, startEuler the angle-by-angle blend.
    struct Values {
        glm::quat startRotation{1, 0, 0, 0};
        glm::vec3 startEuler{0.0f};
        glm::vec3 end{0.0f};
    };
    auto values = std::make_shared<Values>();
    values->end = endValue;
    auto tween = Tweener::Create(
        duration,
        [owner, values, local](Tweener& self) {
            if (!owner) return;
            Transform& t = owner->transform();
            glm::vec3 euler = local ? t.localEulerAngles() : t.eulerAngles();
            glm::quat rotation = local ? t.localRotation() : t.rotation();
            // Worked out before values->end is overwritten below. A relative offset of 90 on a
            // current angle of 10 gives 100; a From tween then starts at 100 and ends at 10.
            glm::vec3 end = self.isRelative() ? euler + values->end : values->end;
            if (self.isFrom()) {
                values->startEuler = end;
                values->startRotation = EulerToQuat(end);
                values->end = euler;
            } else {
                values->startEuler = euler;
                // The actual rotation is taken rather than one rebuilt from the Euler angles, so
                // the slerp begins exactly where the object stands.
                values->startRotation = rotation;
                values->end = end;
            }
        },
        [owner, values, mode, local](float t) {
            if (!owner) return;
            // From 0 to 360 degrees, the Euler blend passes 180 at t = 0.5 and makes a full turn.
            // Slerp sees both ends as the same orientation and would not move, and for other
            // angles it takes the shorter arc.
            glm::quat rotation = mode == RotateMode::FastBeyond360
                                     ? EulerToQuat(values->startEuler + (values->end - values->startEuler) * t)
                                     : glm::slerp(values->startRotation, EulerToQuat(values->end), t);
            if (local) owner->transform().SetLocalRotation(rotation);
            else owner->transform().SetRotation(rotation);
        });
    tween->SetTarget(owner.get());
    return tween;
}

}  // namespace

std::shared_ptr<Tweener> Tweens::Move(Transform& transform, const glm::vec3& endValue, float duration) {
    return TransformTween(transform, endValue, duration, [](Transform& t) { return t.position(); },
                          [](Transform& t, glm::vec3 v) { t.SetPosition(v); });
}

std::shared_ptr<Tweener> Tweens::MoveX(Transform& transform, float endValue, float duration) {
    return TransformTween(transform, endValue, duration, [](Transform& t) { return t.position().x; },
                          [](Transform& t, float v) {
                              // The whole position is read again on each step and only x is
                              // replaced, so a MoveX and a MoveY can run on one object together
                              // without undoing each other.
                              glm::vec3 p = t.position();
                              p.x = v;
                              t.SetPosition(p);
                          });
}

std::shared_ptr<Tweener> Tweens::MoveY(Transform& transform, float endValue, float duration) {
    return TransformTween(transform, endValue, duration, [](Transform& t) { return t.position().y; },
                          [](Transform& t, float v) {
                              glm::vec3 p = t.position();
                              p.y = v;
                              t.SetPosition(p);
                          });
}

std::shared_ptr<Tweener> Tweens::LocalMove(Transform& transform, const glm::vec3& endValue, float duration) {
    return TransformTween(transform, endValue, duration, [](Transform& t) { return t.localPosition(); },
                          [](Transform& t, glm::vec3 v) { t.SetLocalPosition(v); });
}

std::shared_ptr<Tweener> Tweens::LocalMoveX(Transform& transform, float endValue, float duration) {
    return TransformTween(transform, endValue, duration, [](Transform& t) { return t.localPosition().x; },
                          [](Transform& t, float v) {
                              glm::vec3 p = t.localPosition();
                              p.x = v;
                              t.SetLocalPosition(p);
                          });
}

std::shared_ptr<Tweener> Tweens::LocalMoveY(Transform& transform, float endValue, float duration) {
    return TransformTween(transform, endValue, duration, [](Transform& t) { return t.localPosition().y; },
                          [](Transform& t, float v) {
                              glm::vec3 p = t.localPosition();
                              p.y = v;
                              t.SetLocalPosition(p);
                          });
}

std::shared_ptr<Tweener> Tweens::Scale(Transform& transform, const glm::vec3& endValue, float duration) {
    return TransformTween(transform, endValue, duration, [](Transform& t) { return t.localScale(); },
                          [](Transform& t, glm::vec3 v) { t.SetLocalScale(v); });
}

std::shared_ptr<Tweener> Tweens::Scale(Transform& transform, float endValue, float duration) {
    // One factor for the three axes: 2 becomes (2, 2, 2).
    return Scale(transform, glm::vec3(endValue), duration);
}

std::shared_ptr<Tweener> Tweens::ScaleX(Transform& transform, float endValue, float duration) {
    return TransformTween(transform, endValue, duration, [](Transform& t) { return t.localScale().x; },
                          [](Transform& t, float v) {
                              glm::vec3 s = t.localScale();
                              s.x = v;
                              t.SetLocalScale(s);
                          });
}

std::shared_ptr<Tweener> Tweens::Rotate(Transform& transform, const glm::vec3& endValue, float duration,
                                        RotateMode mode) {
    return RotateTween(transform, endValue, duration, mode, false);
}

std::shared_ptr<Tweener> Tweens::LocalRotate(Transform& transform, const glm::vec3& endValue, float duration,
                                             RotateMode mode) {
    return RotateTween(transform, endValue, duration, mode, true);
}

std::shared_ptr<Tweener> Tweens::Path(Transform& transform, std::vector<glm::vec3> waypoints, float duration,
                                      bool local) {
    Ref<GameObject> owner(&transform.gameObject());
    // Both lists stay empty until the tween starts, since the first point is the position the
    // object has at that moment, not at the time of this call.
    auto points = std::make_shared<std::vector<glm::vec3>>();
    auto lengths = std::make_shared<std::vector<float>>();  // running length at each point
    auto tween = Tweener::Create(
        duration,
        [owner, points, lengths, waypoints = std::move(waypoints), local](Tweener&) {
            if (!owner) return;
            Transform& t = owner->transform();
            points->assign(1, local ? t.localPosition() : t.position());
            points->insert(points->end(), waypoints.begin(), waypoints.end());
            // Entry i is the distance travelled on reaching point i, so the lists have equal
            // length. Segments of 3 and 4 units give 0, 3, 7.
            lengths->assign(1, 0.0f);
            for (size_t i = 1; i < points->size(); ++i) {
                lengths->push_back(lengths->back() + glm::distance((*points)[i - 1], (*points)[i]));
            }
        },
        [owner, points, lengths, local](float progress) {
            // The points are missing if the start closure found no owner, and back() on an empty
            // vector is undefined.
            if (!owner || points->empty()) return;
            // The last point is the answer when progress is 1 or overshoots, when there are no
            // waypoints, and when the points all coincide.
            glm::vec3 at = points->back();
            const float total = lengths->back();
            // A positive total also proves there are at least two points, which makes index 1
            // valid below.
            if (total > 0.0f && progress < 1.0f) {
                // An ease that dips below 0 is held at the start of the path.
                const float along = std::max(0.0f, progress) * total;
                // Looks for the first point at or beyond the wanted distance, stopping at the last
                // one. With lengths 0, 3, 7 and progress 0.5, along is 3.5, i becomes 2, span is 4
                // and f is 0.5 / 4 = 0.125 of the second segment. Measuring by length rather than
                // by point index is what keeps the speed even.
                size_t i = 1;
                while (i + 1 < points->size() && (*lengths)[i] < along) ++i;
                const float span = (*lengths)[i] - (*lengths)[i - 1];
                // The span is zero when the first waypoint equals the start and along is 0; the
                // test avoids dividing zero by zero, and both points are the same anyway.
                const float f = span > 0.0f ? (along - (*lengths)[i - 1]) / span : 1.0f;
                at = (*points)[i - 1] + ((*points)[i] - (*points)[i - 1]) * f;
            }
            if (local) owner->transform().SetLocalPosition(at);
            else owner->transform().SetPosition(at);
        });
    tween->SetTarget(owner.get());
    return tween;
}

std::shared_ptr<Tweener> Tweens::PunchScale(Transform& transform, const glm::vec3& punch, float duration,
                                            int vibrato, float elasticity) {
    return PunchTween(transform, punch, duration, vibrato, elasticity, [](Transform& t) { return t.localScale(); },
                      [](Transform& t, glm::vec3 v) { t.SetLocalScale(v); });
}

std::shared_ptr<Tweener> Tweens::PunchPosition(Transform& transform, const glm::vec3& punch, float duration,
                                               int vibrato, float elasticity) {
    return PunchTween(transform, punch, duration, vibrato, elasticity,
                      [](Transform& t) { return t.localPosition(); },
                      [](Transform& t, glm::vec3 v) { t.SetLocalPosition(v); });
}

std::shared_ptr<Tweener> Tweens::PunchRotation(Transform& transform, const glm::vec3& punch, float duration,
                                               int vibrato, float elasticity) {
    // The punch is in Euler degrees, added to the local angles read at the start.
    return PunchTween(transform, punch, duration, vibrato, elasticity,
                      [](Transform& t) { return t.localEulerAngles(); },
                      [](Transform& t, glm::vec3 v) { t.SetLocalEulerAngles(v); });
}

std::shared_ptr<Tweener> Tweens::ShakePosition(Transform& transform, float duration, const glm::vec3& strength,
                                               int vibrato, unsigned seed) {
    Ref<GameObject> owner(&transform.gameObject());
    auto start = std::make_shared<glm::vec3>(0.0f);
    // At least one step, so that the highest step index below is never negative.
    const int steps = std::max(1, vibrato);
    auto tween = Tweener::Create(
        duration, [owner, start](Tweener&) {
            if (owner) *start = owner->transform().localPosition();
        },
        [owner, start, strength, steps, seed](float t) {
            if (!owner) return;
            glm::vec3 offset(0.0f);
            // Outside the open range the offset stays zero, which puts the object back exactly on
            // its start position at the end.
            if (t > 0.0f && t < 1.0f) {
                // The random direction is held for a whole step while the fade shrinks
                // continuously. With 10 steps, t = 0.37 falls in step 3 with a fade of 0.63, so a
                // strength of 2 moves an axis by at most 1.26. The min keeps the index in range if
                // the product rounds up to the step count.
                int step = std::min(steps - 1, static_cast<int>(t * static_cast<float>(steps)));
                float fade = 1.0f - t;
                offset = glm::vec3(Jitter(seed, step, 0), Jitter(seed, step, 1), Jitter(seed, step, 2)) * strength * fade;
            }
            owner->transform().SetLocalPosition(*start + offset);
        });
    tween->SetEase(Ease::Linear);
    tween->SetTarget(owner.get());
    return tween;
}

std::shared_ptr<Tweener> Tweens::Fade(Object* target, std::function<float()> getter,
                                      std::function<void(float)> setter, float endValue, float duration) {
    return To<float>(std::move(getter), std::move(setter), endValue, duration, target);
}

std::shared_ptr<Tweener> Tweens::Color(Object* target, std::function<glm::vec4()> getter,
                                       std::function<void(glm::vec4)> setter, const glm::vec4& endValue,
                                       float duration) {
    return To<glm::vec4>(std::move(getter), std::move(setter), endValue, duration, target);
}

std::shared_ptr<Tweener> Tweens::Counter(Object* target, int from, int to, float duration,
                                         std::function<void(int)> setter) {
    // The start comes from the captured number, so nothing is read from the target. To<int>
    // rounds: counting from 0 to 10, progress 0.26 yields 3. The setter runs on each apply and may
    // receive the same number several times in a row.
    return To<int>([from] { return from; }, std::move(setter), to, duration, target);
}

std::shared_ptr<Tweener> Tweens::Interval(float duration) {
    // Tweener tests both callbacks before calling them, so empty ones make a tween that just uses
    // up its duration.
    auto tween = Tweener::Create(duration, {}, {});
    tween->SetEase(Ease::Linear);
    return tween;
}

std::shared_ptr<engine::Sequence> Tweens::Sequence() { return engine::Sequence::Create(); }

std::vector<TweenPtr> Tweens::TweensById(std::string_view id) { return TweenManager::Current().ById(id); }

std::vector<TweenPtr> Tweens::TweensOfTarget(const Object* target, bool playingOnly) {
    return TweenManager::Current().OfTarget(target, playingOnly);
}

TweenPtr Tweens::Find(const Object* target, std::string_view id) {
    // The list is in creation order, so the oldest match wins; a null target gives an empty list
    // and hence nullptr.
    for (auto& tween : TweensOfTarget(target)) {
        if (tween->id() == id) return tween;
    }
    return nullptr;
}

// Paused tweens do not count here, though Find and Kill do see them.
bool Tweens::IsTweening(const Object* target) { return !TweensOfTarget(target, true).empty(); }

int Tweens::Kill(const Object* target, bool complete) {
    // A snapshot: tweens that a kill callback creates for the same target are neither killed nor
    // counted.
    auto tweens = TweensOfTarget(target);
    for (auto& tween : tweens) tween->Kill(complete);
    return static_cast<int>(tweens.size());
}

namespace {
// Applies f to the live top-level tweens with this id, from a list taken beforehand so that f may
// change the manager. The result counts matches, not effects: a tween that was already playing
// still counts for PlayById.
template <class F>
int ForId(std::string_view id, F f) {
    auto tweens = Tweens::TweensById(id);
    for (auto& tween : tweens) f(*tween);
    return static_cast<int>(tweens.size());
}
}  // namespace

int Tweens::KillById(std::string_view id, bool complete) {
    return ForId(id, [complete](Tween& t) { t.Kill(complete); });
}
int Tweens::PlayById(std::string_view id) {
    return ForId(id, [](Tween& t) { t.Play(); });
}
int Tweens::RestartById(std::string_view id, bool includeDelay) {
    return ForId(id, [includeDelay](Tween& t) { t.Restart(includeDelay); });
}
int Tweens::RewindById(std::string_view id, bool includeDelay) {
    return ForId(id, [includeDelay](Tween& t) { t.Rewind(includeDelay); });
}
int Tweens::CompleteById(std::string_view id) {
    return ForId(id, [](Tween& t) { t.Complete(); });
}
void Tweens::KillAll(bool complete) { TweenManager::Current().KillAll(complete); }

}  // namespace engine
