#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>

#include <string>

// Building blocks of the screens' scene data: elements placed from their parent's centre, labels
// bound to string-table keys (they follow the selected language), rounded buttons. Main thread.
class ScreenTemplateKit {
public:
    static constexpr glm::vec4 kBackground{0.10f, 0.55f, 0.62f, 1.0f};
    static constexpr glm::vec4 kPanel{0.16f, 0.13f, 0.32f, 0.92f};
    static constexpr glm::vec4 kButton{0.98f, 0.42f, 0.25f, 1.0f};
    static constexpr glm::vec4 kQuietButton{0.35f, 0.33f, 0.48f, 1.0f};
    static constexpr glm::vec4 kText{0.96f, 0.96f, 0.98f, 1.0f};
    static constexpr float kTitleSize = 48.0f;
    static constexpr float kBodySize = 26.0f;

    static engine::GameObject& Element(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                                       glm::vec2 position);
    // The root of a screen: stretched over its parent, with its own canvas and canvas group.
    static void ScreenRoot(engine::GameObject& screen);
    // A full-size child of `parent` filled with `color`.
    static engine::ui::ProceduralImage& Fill(engine::GameObject& parent, const std::string& name, glm::vec4 color);
    static engine::ui::Text& Label(engine::GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                                   float fontSize, engine::ui::UiTextAlignment alignment);
    // A label showing the Main table's `key` in the selected language.
    static engine::ui::Text& KeyLabel(engine::GameObject& parent, const std::string& key, glm::vec2 size,
                                      glm::vec2 position, float fontSize,
                                      engine::ui::UiTextAlignment alignment = engine::ui::UiTextAlignment::Center);
    // A rounded button with a centred label for `key` (or the literal `text` when key is empty).
    static engine::ui::Button& KeyButton(engine::GameObject& parent, const std::string& name, const std::string& key,
                                         glm::vec2 size, glm::vec2 position, glm::vec4 color,
                                         const std::string& text = "");
};
