#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Easing curves of tweens: progress 0..1 in, eased progress out (Back and Elastic overshoot).
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// Used by tweens that name no ease.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// `t` is clamped to [0, 1]; the ends map to 0 and 1 exactly.
float EvaluateEase(Ease ease, float t);

// Member name ("InOutSine") to value, for curves named in data; nullopt when unknown.
std::optional<Ease> ParseEase(std::string_view name);
const char* EaseName(Ease ease);

}  // namespace engine
