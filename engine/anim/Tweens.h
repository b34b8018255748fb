#pragma once

#include "engine/anim/Sequence.h"
#include "engine/anim/Tweener.h"

#include <glm/glm.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// How a rotation tween turns: the shortest way, or through every angle between the Euler
// values (so -360 about z is a full turn).
enum class RotateMode { Fast, FastBeyond360 };

// Factories and look-ups of tweens. Every factory returns a playing tween registered with the
// current tween manager, ease kDefaultEase, one loop, auto-kill. Transform tweens target the
// transform's object; value tweens target what the caller passes (nullptr: no target).
class Tweens {
public:
    // Generic value tweens (float, int, glm vectors): from getter() at start to `endValue`.
    template <class T>
    static std::shared_ptr<Tweener> To(std::function<T()> getter, std::function<void(T)> setter, T endValue,
                                       float duration, Object* target = nullptr);

    static std::shared_ptr<Tweener> Move(Transform& transform, const glm::vec3& endValue, float duration);
    static std::shared_ptr<Tweener> MoveX(Transform& transform, float endValue, float duration);
    static std::shared_ptr<Tweener> MoveY(Transform& transform, float endValue, float duration);
    static std::shared_ptr<Tweener> LocalMove(Transform& transform, const glm::vec3& endValue, float duration);
    static std::shared_ptr<Tweener> LocalMoveX(Transform& transform, float endValue, float duration);
    static std::shared_ptr<Tweener> LocalMoveY(Transform& transform, float endValue, float duration);
    static std::shared_ptr<Tweener> Scale(Transform& transform, const glm::vec3& endValue, float duration);
    static std::shared_ptr<Tweener> Scale(Transform& transform, float endValue, float duration);
    static std::shared_ptr<Tweener> ScaleX(Transform& transform, float endValue, float duration);
    // Euler degrees.
    static std::shared_ptr<Tweener> Rotate(Transform& transform, const glm::vec3& endValue, float duration,
                                           RotateMode mode = RotateMode::Fast);
    static std::shared_ptr<Tweener> LocalRotate(Transform& transform, const glm::vec3& endValue, float duration,
                                                RotateMode mode = RotateMode::Fast);
    // Through `waypoints` from the position at start, at an even speed along the straight
    // segments; `local` for positions in the parent's space.
    static std::shared_ptr<Tweener> Path(Transform& transform, std::vector<glm::vec3> waypoints, float duration,
                                         bool local = false);
    // Swings the local value by `punch` and back, `vibrato` swings over the duration, each back
    // swing scaled by `elasticity` (0..1); ends where it started.
    static std::shared_ptr<Tweener> PunchScale(Transform& transform, const glm::vec3& punch, float duration,
                                               int vibrato = 10, float elasticity = 1.0f);
    static std::shared_ptr<Tweener> PunchPosition(Transform& transform, const glm::vec3& punch, float duration,
                                                  int vibrato = 10, float elasticity = 1.0f);
    static std::shared_ptr<Tweener> PunchRotation(Transform& transform, const glm::vec3& punch, float duration,
                                                  int vibrato = 10, float elasticity = 1.0f);
    // Shakes the local position by up to `strength` per axis in `vibrato` random jumps that
    // weaken to nothing; `seed` makes the jumps repeatable. Ends where it started.
    static std::shared_ptr<Tweener> ShakePosition(Transform& transform, float duration, const glm::vec3& strength,
                                                  int vibrato = 10, unsigned seed = 0);

    // An alpha (or any 0..1 level) read and written through the element's own accessors, so
    // canvas groups, images and texts plug in.
    static std::shared_ptr<Tweener> Fade(Object* target, std::function<float()> getter,
                                         std::function<void(float)> setter, float endValue, float duration);
    // RGBA colour.
    static std::shared_ptr<Tweener> Color(Object* target, std::function<glm::vec4()> getter,
                                          std::function<void(glm::vec4)> setter, const glm::vec4& endValue,
                                          float duration);
    // Counts from `from` to `to`, handing each whole value (rounded) to `setter`.
    static std::shared_ptr<Tweener> Counter(Object* target, int from, int to, float duration,
                                            std::function<void(int)> setter);
    // Only waits; for callbacks and awaits.
    static std::shared_ptr<Tweener> Interval(float duration);

    static std::shared_ptr<engine::Sequence> Sequence();

    // Look-ups of live top-level tweens.
    static std::vector<TweenPtr> TweensById(std::string_view id);
    static std::vector<TweenPtr> TweensOfTarget(const Object* target, bool playingOnly = false);
    // First tween of `target` whose id equals `id` exactly; nullptr when none.
    static TweenPtr Find(const Object* target, std::string_view id);
    static bool IsTweening(const Object* target);

    // Each returns how many tweens it touched; none is fine (it does nothing).
    static int Kill(const Object* target, bool complete = false);
    static int KillById(std::string_view id, bool complete = false);
    static int PlayById(std::string_view id);
    static int RestartById(std::string_view id, bool includeDelay = true);
    static int RewindById(std::string_view id, bool includeDelay = true);
    static int CompleteById(std::string_view id);
    static void KillAll(bool complete = false);
};

namespace detail {
template <class T>
T TweenLerp(const T& from, const T& to, float t) {
    return from + (to - from) * t;
}
template <>
inline int TweenLerp<int>(const int& from, const int& to, float t) {
    return static_cast<int>(std::lround(static_cast<double>(from) + (static_cast<double>(to) - from) * t));
}
}  // namespace detail

template <class T>
std::shared_ptr<Tweener> Tweens::To(std::function<T()> getter, std::function<void(T)> setter, T endValue,
                                    float duration, Object* target) {
    struct Values {
        T start{};
        T end{};
    };
    auto values = std::make_shared<Values>();
    values->end = endValue;
    auto tween = Tweener::Create(
        duration,
        [values, getter](Tweener& self) {
            T current = getter ? getter() : T{};
            T end = self.isRelative() ? current + values->end : values->end;
            if (self.isFrom()) {
                values->start = end;
                values->end = current;
            } else {
                values->start = current;
                values->end = end;
            }
        },
        [values, setter](float t) {
            if (setter) setter(detail::TweenLerp(values->start, values->end, t));
        });
    if (target) tween->SetTarget(target);
    return tween;
}

}  // namespace engine
