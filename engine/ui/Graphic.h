#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"
#include "engine/ui/UiDrawList.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace engine::ui {

class Canvas;
class RectTransform;

// Where a graphic writes its draw commands, and what the tree above it adds.
struct GraphicDrawContext {
    std::vector<UiDrawCommand>* commands = nullptr;
    float alpha = 1.0f;                  // product of the canvas groups above
    std::optional<UiPixelRect> clip;     // from masks above
    float targetHeight = 0.0f;           // pixels; world y is flipped against it

    glm::vec2 ToPixel(const glm::vec3& world) const { return {world.x, targetHeight - world.y}; }
};

// Base of everything the UI draws: a colour, a switch for pointer hits, and a tint that
// selectables use for their state colours (multiplied with the colour when drawn).
class Graphic : public Component {
public:
    const glm::vec4& color() const { return color_; }
    void SetColor(const glm::vec4& value) { color_ = value; }
    // Whether the pointer can land on this graphic.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    // The tint shown now; selectables set it every frame while they fade between state colours.
    void CrossFadeColor(const glm::vec4& tint) { tint_ = tint; }
    const glm::vec4& tint() const { return tint_; }

    RectTransform& rectTransform() const;
    Canvas* canvas() const;

    // Appends this graphic's commands; called while building the draw list.
    virtual void Populate(GraphicDrawContext& context) = 0;
    // Whether a point in local space hits the graphic (default: inside its rectangle).
    virtual bool Raycast(glm::vec2 localPoint) const;
    // Size the content asks for, in canvas units, for layout groups and fitters.
    virtual glm::vec2 preferredSize() const { return glm::vec2(0.0f); }

    void OnCreated() override;

protected:
    // Colour, tint and the groups' alpha together.
    glm::vec4 DrawColor(const GraphicDrawContext& context) const;
    // A quad over the element's rectangle, corners in pixels.
    UiDrawQuad MakeQuad(const GraphicDrawContext& context, const Rect& localRect) const;
    glm::vec2 LocalToPixel(const GraphicDrawContext& context, glm::vec2 local) const;
    void Emit(GraphicDrawContext& context, UiDrawQuad quad) const;

private:
    glm::vec4 color_{1.0f};
    glm::vec4 tint_{1.0f};
    bool raycastTarget_ = true;
};

}  // namespace engine::ui
