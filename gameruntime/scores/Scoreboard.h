#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <glm/vec4.hpp>

#include <optional>
#include <string>

namespace Fizzmoor::Common {

// A score label on a coloured background. Main thread.
class Scoreboard : public engine::Component {
public:
    // Optional; at start its camera becomes the scene's main camera.
    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::Text> scoreLabel;
    engine::Ref<engine::ui::Image> background;

    // The background of a broken record: (20, 76, 216) out of 255.
    static constexpr glm::vec4 kBreakRecordColor{0.078431375f, 0.29803923f, 0.84705883f, 1.0f};

    // Nothing for no text. Animated: the label's scale is punched by 0.5 over 0.2 s, then reset to 1.
    void UpdateScore(const std::optional<std::string>& score, bool animated);
    void UpdateScoreAndBackgroundColor(const std::optional<std::string>& score, const glm::vec4& color);
    void PlayBreakRecordAnimation();

    void OnStarted() override;
};

}  // namespace Fizzmoor::Common
