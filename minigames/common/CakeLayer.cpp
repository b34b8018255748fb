/*
 * Compares the labels of whatever touches the layer with the layer's own and answers with an event
 * and a sprite. The result is not final: each later labelled contact is judged anew and can change
 * the look again.
 */
#include "minigames/common/CakeLayer.h"

#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Collision2D.h"
#include "engine/render/SpriteRenderer.h"
#include "gameruntime/definitions/ObjectLabel.h"

namespace Fizzmoor::Common {

void CakeLayer::OnCreated() {
    objectLabels = GetComponent<ObjectLabel>();
    if (!spriteRenderer) spriteRenderer = GetComponent<engine::SpriteRenderer>();
    Show(startingSprite);
}

void CakeLayer::Show(const std::shared_ptr<engine::Sprite>& sprite) {
    if (engine::SpriteRenderer* renderer = spriteRenderer.get()) renderer->sprite = sprite;
}

void CakeLayer::OnContactBegan2D(const engine::Collision2D& collision) {
    if (!collision.collider) return;
    const ObjectLabel* other = collision.collider->gameObject().GetComponentInParent<ObjectLabel>();
    if (!other) return;
    const ObjectLabel* own = objectLabels.get();
    // A layer without labels of its own treats every labelled contact as incorrect.
    if (own && other->HasAnyLabel(own->labels)) {
        // The event goes out before the sprite changes, so listeners run while the previous look
        // is still showing.
        onCollideCorrectObject.Invoke();
        Show(correctSprite);
    } else {
        onCollideIncorrectObject.Invoke();
        Show(incorrectSprite);
    }
}

}  // namespace Fizzmoor::Common
