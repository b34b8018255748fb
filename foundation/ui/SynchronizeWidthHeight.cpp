/*
 * Resolves its own rectangle at start and compares it with the source each frame; if either is
 * missing, the frame is skipped.
 */
#include "foundation/ui/SynchronizeWidthHeight.h"

#include <glm/glm.hpp>

void SynchronizeWidthHeight::OnStarted() { selfTransform = &engine::ui::RectTransform::Of(gameObject()); }

void SynchronizeWidthHeight::OnFrame() {
    engine::ui::RectTransform* from = source.get();
    engine::ui::RectTransform* self = selfTransform.get();
    if (!from || !self) return;
    const glm::vec2 wanted = from->rect().size();
    const glm::vec2 own = self->rect().size();
    const glm::vec2 d = wanted - own;
    // Squared distance, so differences under 1e-5 units count as equal and cause no write.
    if (glm::dot(d, d) < 1e-10f) return;
    self->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, wanted.x);
    self->SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, wanted.y);
}
