/*
 * Looks up the label and ring once at start, inactive children included, and afterwards forwards
 * reads and writes to them. A missing part reads as an empty string or zeros, and writes to it are
 * dropped.
 */
#include "foundation/ui/RadialGauge.h"

#include "engine/core/GameObject.h"

void RadialGauge::OnStarted() {
    text = gameObject().GetComponentInChildren<engine::ui::Text>(true);
    ring = nullptr;
    for (engine::ui::Image* image : gameObject().GetComponentsInChildren<engine::ui::Image>(true)) {
        // No break here: with several filled images the last one found wins.
        if (image->type() == engine::ui::Image::Type::Filled) ring = image;
    }
}

std::string RadialGauge::label() const { return text ? text->text() : std::string(); }
void RadialGauge::SetLabel(const std::string& value) {
    if (engine::ui::Text* t = text.get()) t->SetText(value);
}
float RadialGauge::ringValue() const { return ring ? ring->fillAmount() : 0.0f; }
void RadialGauge::SetRingValue(float value) {
    if (engine::ui::Image* r = ring.get()) r->SetFillAmount(value);
}
glm::vec4 RadialGauge::ringColor() const { return ring ? ring->color() : glm::vec4(0.0f); }
void RadialGauge::SetRingColor(const glm::vec4& value) {
    if (engine::ui::Image* r = ring.get()) r->SetColor(value);
}
