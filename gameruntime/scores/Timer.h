#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

namespace Fizzmoor::Common {

// The game timer widget: a label over one of two backgrounds, chosen by `type`. Main thread.
class Timer : public engine::Component {
public:
    enum class Type : int32_t {
        Default = 0,
        PinTop = 1,
    };

    // Optional; at start its camera becomes the scene's main camera.
    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::Text> timerLabel;
    engine::Ref<engine::ui::Image> defaultBackground;
    engine::Ref<engine::ui::Image> pinTopBackground;
    Type type = Type::Default;

    void UpdateTimer(const std::string& text);
    // The active background takes `background`, the label `text`.
    void UpdateBackgroundAndTextColor(const glm::vec4& background, const glm::vec4& text);
    // The background of the current type; null for any other type or when unset.
    engine::ui::Image* Background() const;

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
