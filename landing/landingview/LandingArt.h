#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/Text.h"
#include "foundation/util/GameId.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>

namespace Fizzmoor::Common {

class GameEmblem;

// The landing's drawn look (there is no artwork): colours, rounded panels, text bound to the
// string tables, and the screen templates the landing view manager opens. Main thread.
class LandingArt {
public:
    static constexpr glm::vec4 kNight{0.12f, 0.10f, 0.28f, 1.0f};
    static constexpr glm::vec4 kDusk{0.30f, 0.16f, 0.45f, 1.0f};
    static constexpr glm::vec4 kCard{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kInk{0.16f, 0.13f, 0.30f, 1.0f};
    static constexpr glm::vec4 kSoftInk{0.40f, 0.38f, 0.52f, 1.0f};
    static constexpr glm::vec4 kAccent{1.0f, 0.75f, 0.20f, 1.0f};
    static constexpr glm::vec4 kQuiet{0.35f, 0.33f, 0.48f, 1.0f};
    static constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.55f};

    static engine::GameObject& Element(engine::GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position);
    static void Stretch(engine::GameObject& object);
    static engine::ui::ProceduralImage& Panel(engine::GameObject& parent, const std::string& name, glm::vec2 size,
                                              glm::vec2 position, glm::vec4 colour, float radius);
    static engine::ui::Text& Label(engine::GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                                   float fontSize, glm::vec4 colour);
    // A label showing the Main table's key in the selected language.
    static engine::ui::Text& KeyLabel(engine::GameObject& parent, const std::string& key, glm::vec2 size, glm::vec2 position,
                                      float fontSize, glm::vec4 colour);
    static engine::ui::Button& Button(engine::GameObject& parent, const std::string& name, const std::string& key,
                                      glm::vec2 size, glm::vec2 position, glm::vec4 colour, glm::vec4 textColour,
                                      std::function<void()> onClick);
    // A round emblem of a game: coloured disc, glyph, optional caption under it.
    static GameEmblem& Emblem(engine::GameObject& parent, glm::vec2 position, float diameter, bool withCaption);
    // A screen root: canvas, canvas group, dimmed backdrop that swallows taps.
    static engine::GameObject& ScreenRoot(engine::GameObject& root, bool dim);
    // A screen root that covers what is under it: the night sky with the dusk band, swallowing taps.
    static engine::GameObject& BackdropRoot(engine::GameObject& root);
};

}  // namespace Fizzmoor::Common
