/*
 * Turns an element's local rectangle into draw commands in pixels. A subclass's Populate can build
 * a quad with MakeQuad, adjust it and hand it to Emit, which appends it to the context's list.
 * What the tree above contributes, alpha and clip, arrives in the context, so drawing here changes
 * nothing in the graphic itself.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

RectTransform& Graphic::rectTransform() const {
    return RectTransform::Of(gameObject());
}

Canvas* Graphic::canvas() const {
    return GetComponentInParent<Canvas>();
}

void Graphic::OnCreated() {
    RectTransform::Of(gameObject());
}

bool Graphic::Raycast(glm::vec2 localPoint) const {
    return rectTransform().rect().Contains(localPoint);
}

glm::vec4 Graphic::DrawColor(const GraphicDrawContext& context) const {
    // The tint scales alpha too: colour alpha 0.8, tint alpha 0.5 and group alpha 0.5 give 0.2.
    glm::vec4 result = color_ * tint_;
    result.a *= context.alpha;
    return result;
}

glm::vec2 Graphic::LocalToPixel(const GraphicDrawContext& context, glm::vec2 local) const {
    return context.ToPixel(transform().TransformPoint({local.x, local.y, 0.0f}));
}

UiDrawQuad Graphic::MakeQuad(const GraphicDrawContext& context, const Rect& r) const {
    UiDrawQuad quad;
    // Corners go round from upper left to lower left in local space, where y points up.
    quad.corners[0] = LocalToPixel(context, {r.x, r.y + r.height});
    quad.corners[1] = LocalToPixel(context, {r.x + r.width, r.y + r.height});
    quad.corners[2] = LocalToPixel(context, {r.x + r.width, r.y});
    quad.corners[3] = LocalToPixel(context, {r.x, r.y});
    // A rotated element can have its extremes at any corner, so the bounds are taken over all
    // four.
    glm::vec2 low = quad.corners[0];
    glm::vec2 high = quad.corners[0];
    for (const glm::vec2& corner : quad.corners) {
        low = glm::min(low, corner);
        high = glm::max(high, corner);
    }
    quad.bounds = {low.x, low.y, high.x - low.x, high.y - low.y};
    quad.color = DrawColor(context);
    return quad;
}

void Graphic::Emit(GraphicDrawContext& context, UiDrawQuad quad) const {
    UiDrawCommand command;
    command.kind = UiDrawCommand::Kind::Quad;
    command.quad = std::move(quad);
    command.clip = context.clip;
    command.sourceObjectId = gameObject().instanceId();
    // `commands` is null by default; whoever builds the context must set it before drawing.
    context.commands->push_back(std::move(command));
}

}  // namespace engine::ui
