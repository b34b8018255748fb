/*
 * Builds a rounded rectangle as a triangle list, either a solid fan around the centre or a ring
 * between two outlines. Partly filled images, missing sprites and shapes with neither radius nor
 * border go to Image::Populate instead. Both forms use one vertex function, so a sprite maps over
 * the full rectangle whichever is drawn.
 */
#include "engine/ui/ProceduralImage.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine::ui {

namespace {
// Each corner gets one point more than this, so an outline has 4 * 9 = 36 points, whatever the
// radius.
constexpr int kArcSegments = 8;

// The outline of a rounded rectangle, anticlockwise from the lower-left arc, in local units.
std::vector<glm::vec2> RoundedOutline(const Rect& r, float radius) {
    std::vector<glm::vec2> points;
    const glm::vec2 centres[4] = {{r.x + radius, r.y + radius},
                                  {r.x + r.width - radius, r.y + radius},
                                  {r.x + r.width - radius, r.y + r.height - radius},
                                  {r.x + radius, r.y + r.height - radius}};
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int corner = 0; corner < 4; ++corner) {
        // The lower-left arc runs from pi (left) to 3pi/2 (down), and each later corner starts
        // where the previous one stopped. The straight sides are the gaps between arcs.
        const float start = kPi + corner * kPi / 2;
        for (int i = 0; i <= kArcSegments; ++i) {
            const float angle = start + (kPi / 2) * static_cast<float>(i) / kArcSegments;
            points.push_back(centres[corner] + radius * glm::vec2(std::cos(angle), std::sin(angle)));
        }
    }
    return points;
}
}  // namespace

void ProceduralImage::Populate(GraphicDrawContext& context) {
    const bool cut = type() == Type::Filled && fillAmount() < 1.0f;
    const bool missing = sprite() && sprite()->missing();
    if (cut || missing || (radius_ <= 0.0f && borderWidth_ <= 0.0f)) {
        Image::Populate(context);
        return;
    }
    const Rect r = rectTransform().rect();
    const float limit = std::min(r.width, r.height) * 0.5f;
    const float radius = std::min(radius_, limit);
    UiDrawQuad quad = MakeQuad(context, r);
    if (sprite()) {
        quad.texture = sprite()->texture.id;
        quad.uv = sprite()->uv;
    }
    const UiUvRect uv = quad.uv;
    auto vertex = [&](glm::vec2 local) {
        UiVertex v;
        v.position = LocalToPixel(context, local);
        // Fraction of the way across the rectangle; the test avoids dividing by zero when a side
        // is empty.
        const glm::vec2 f = r.width > 0.0f && r.height > 0.0f ? (local - r.min()) / r.size() : glm::vec2(0.0f);
        // Local y points up while v runs from v0 at the top to v1 at the bottom, hence the flip.
        v.uv = {uv.u0 + f.x * (uv.u1 - uv.u0), uv.v1 - f.y * (uv.v1 - uv.v0)};
        v.color = quad.color;
        return v;
    };
    const std::vector<glm::vec2> outer = RoundedOutline(r, radius);
    const size_t n = outer.size();
    // A border of half the shorter side or more leaves no hole: at 100 by 40, a border of 20 would
    // inset the height to 0. The outline is convex, so a fan from the centre covers it.
    if (borderWidth_ <= 0.0f || borderWidth_ >= limit) {
        const glm::vec2 centre = r.center();
        for (size_t i = 0; i < n; ++i) {
            quad.triangles.push_back(vertex(centre));
            quad.triangles.push_back(vertex(outer[i]));
            quad.triangles.push_back(vertex(outer[(i + 1) % n]));
        }
    } else {
        const Rect inset{r.x + borderWidth_, r.y + borderWidth_, r.width - 2 * borderWidth_, r.height - 2 * borderWidth_};
        // A radius of 12 with a border of 4 gives an inner radius of 8 around the same centres,
        // which keeps the border even through the corners.
        const std::vector<glm::vec2> inner = RoundedOutline(inset, std::max(0.0f, radius - borderWidth_));
        for (size_t i = 0; i < n; ++i) {
            const size_t j = (i + 1) % n;
            // Both outlines have the same number of points in the same order, so equal indices
            // face each other and each step forms two triangles.
            for (const glm::vec2& p : {outer[i], outer[j], inner[j], outer[i], inner[j], inner[i]}) {
                quad.triangles.push_back(vertex(p));
            }
        }
    }
    Emit(context, std::move(quad));
}

}  // namespace engine::ui
