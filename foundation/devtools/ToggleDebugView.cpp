/*
 * Fades the listed sprites once at start, changing alpha alone; empty references and objects
 * without a sprite renderer are skipped.
 */
#include "foundation/devtools/ToggleDebugView.h"

#include "engine/render/SpriteRenderer.h"

void ToggleDebugView::OnStarted() {
    if (!enabled) return;
    for (const auto& ref : components) {
        engine::GameObject* object = ref.get();
        if (!object) continue;
        if (auto* sprite = object->GetComponent<engine::SpriteRenderer>()) sprite->color.a = 100.0f / 255.0f;
    }
}
