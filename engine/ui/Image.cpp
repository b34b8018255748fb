/*
 * Draws a sprite or plain colour as one quad command, or as a triangle list when partly filled.
 * Populate picks the path: placeholder for a missing sprite, nothing for an empty fill,
 * PopulateFilled for a partial one, and the plain quad otherwise. DrawRect settles the area first,
 * so aspect correction applies to each path. The flag for the missing-sprite error is the one
 * piece of state that drawing changes.
 */
#include "engine/ui/Image.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::ui {

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    // A different sprite may report again; setting the same one stays quiet. The comparison has to
    // come before the move empties the argument.
    if (sprite != sprite_) missingReported_ = false;
    sprite_ = std::move(sprite);
}

glm::vec2 Image::preferredSize() const {
    if (!sprite_ || sprite_->missing()) return glm::vec2(0.0f);
    const Canvas* c = canvas();
    const float referencePpu = c ? c->referencePixelsPerUnit() : 100.0f;
    const float ppu = sprite_->pixelsPerUnit > 0.0f ? sprite_->pixelsPerUnit : 100.0f;
    // A sprite 64 wide at 50 pixels per unit, under a reference of 100, asks for 128 canvas units.
    return sprite_->size * (referencePpu / ppu);
}

void Image::SetNativeSize() {
    const glm::vec2 size = preferredSize();
    // No sprite or a missing one yields zero, and the rectangle is left as it was.
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    RectTransform& rt = rectTransform();
    rt.SetAnchorMax(rt.anchorMin());
    rt.SetSizeDelta(size);
}

Rect Image::DrawRect() const {
    Rect r = rectTransform().rect();
    if (!preserveAspect_ || !sprite_ || sprite_->size.x <= 0.0f || sprite_->size.y <= 0.0f) return r;
    const float aspect = sprite_->size.x / sprite_->size.y;
    const glm::vec2 pivot = rectTransform().pivot();
    // The rectangle is too wide for the picture, so the width shrinks and the pivot splits the
    // leftover: a square sprite in 200 by 100 with pivot 0.5 becomes 100 wide, moved right by 50.
    // The floor on the height avoids dividing by zero.
    if (r.width / std::max(r.height, 1e-6f) > aspect) {
        const float width = r.height * aspect;
        r.x += (r.width - width) * pivot.x;
        r.width = width;
    } else {
        const float height = r.width / aspect;
        r.y += (r.height - height) * pivot.y;
        r.height = height;
    }
    return r;
}

void Image::Populate(GraphicDrawContext& context) {
    const Rect r = DrawRect();
    UiDrawQuad quad = MakeQuad(context, r);
    if (sprite_ && sprite_->missing()) {
        if (!missingReported_) {
            missingReported_ = true;
            LogError(fmt::format("[UI] Missing sprite \"{}\" on \"{}\"; drawing a placeholder", sprite_->name,
                                 gameObject().GetSceneObjectPath()));
        }
        quad.placeholder = true;
        // Keeps the computed alpha, so the placeholder still fades with its groups.
        quad.color = glm::vec4(glm::vec3(kPlaceholderColor), quad.color.a);
        Emit(context, std::move(quad));
        return;
    }
    if (sprite_) {
        quad.texture = sprite_->texture.id;
        quad.uv = sprite_->uv;
    }
    if (type_ == Type::Filled && fillAmount_ < 1.0f) {
        // Returning here also guarantees PopulateFilled a positive amount, which it divides by.
        if (fillAmount_ <= 0.0f) return;
        PopulateFilled(context, std::move(quad), r);
        return;
    }
    Emit(context, std::move(quad));
}

// Adds triangles for the visible part; the quad's corners and bounds still describe the whole
// rectangle.
void Image::PopulateFilled(GraphicDrawContext& context, UiDrawQuad quad, const Rect& r) const {
    const glm::vec4 color = quad.color;
    const UiUvRect uv = quad.uv;
    // `f` is a point in the unit square of the rectangle, y up.
    auto vertex = [&](glm::vec2 f) {
        UiVertex v;
        v.position = LocalToPixel(context, {r.x + f.x * r.width, r.y + f.y * r.height});
        // v runs against y: the bottom edge (f.y = 0) takes v1 and the top takes v0, so the
        // picture is cropped rather than squeezed.
        v.uv = {uv.u0 + f.x * (uv.u1 - uv.u0), uv.v1 - f.y * (uv.v1 - uv.v0)};
        v.color = color;
        return v;
    };
    auto triangle = [&](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        quad.triangles.push_back(vertex(a));
        quad.triangles.push_back(vertex(b));
        quad.triangles.push_back(vertex(c));
    };
    const float fill = fillAmount_;
    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        glm::vec2 low{0.0f}, high{1.0f};
        const int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
        if (fillOrigin_ == 0) {
            // A fill of 0.3 covers 0 to 0.3 from origin 0, and 0.7 to 1 from any other origin.
            high[axis] = fill;
        } else {
            low[axis] = 1.0f - fill;
        }
        triangle(low, {high.x, low.y}, high);
        triangle(low, high, {low.x, high.y});
    } else {
        // Angles in the unit square around its centre, counter-clockwise from +x; the sweep is
        // cut at the square's corners so each triangle's outer edge lies on one side.
        constexpr float kPi = std::numbers::pi_v<float>;
        // Indexed by Origin360, so the order must match that enumeration.
        const float originAngles[] = {-kPi / 2, 0.0f, kPi / 2, kPi};
        const float start = originAngles[std::clamp(fillOrigin_, 0, 3)];
        const float sweep = fill * 2.0f * kPi * (fillClockwise_ ? -1.0f : 1.0f);
        std::vector<float> angles{start};
        // The range of k covers a full turn either way from any origin. Half a clockwise fill from
        // the bottom sweeps -90 to -270 degrees and picks up the corners at -135 and -225, giving
        // three triangles.
        for (int k = -8; k <= 8; ++k) {
            const float corner = kPi / 4 + k * kPi / 2;
            const float along = (corner - start) / sweep;  // 0..1 when inside the sweep
            // A corner at either end of the sweep is dropped, as it would add a triangle with no
            // area.
            if (along > 1e-6f && along < 1.0f - 1e-6f) angles.push_back(corner);
        }
        angles.push_back(start + sweep);
        // Corners were found in rising angle order, but a clockwise sweep needs them falling;
        // sorting by progress along the sweep suits both. The two ends stay in place.
        std::sort(angles.begin() + 1, angles.end() - 1,
                  [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
        auto boundary = [](float angle) {
            const glm::vec2 d{std::cos(angle), std::sin(angle)};
            // Stretches the direction until its larger component is 1, which puts the point on the
            // square's edge: 0 degrees gives (1, 0.5) and 45 degrees gives (1, 1).
            const float t = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
            return glm::vec2(0.5f) + d * t * 0.5f;
        };
        for (size_t i = 0; i + 1 < angles.size(); ++i) {
            triangle(glm::vec2(0.5f), boundary(angles[i]), boundary(angles[i + 1]));
        }
    }
    Emit(context, std::move(quad));
}

}  // namespace engine::ui
