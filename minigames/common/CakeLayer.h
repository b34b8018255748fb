#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <memory>

namespace engine {
class Sprite;
class SpriteRenderer;
}  // namespace engine

namespace Fizzmoor::Common {

class ObjectLabel;

// A cake layer that tells right icing from wrong: a contact with a labelled object that shares one
// of the layer's own labels is correct (event and look), any other labelled object incorrect;
// unlabelled objects are ignored. Main thread.
class CakeLayer : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    std::shared_ptr<engine::Sprite> startingSprite;
    std::shared_ptr<engine::Sprite> incorrectSprite;
    std::shared_ptr<engine::Sprite> correctSprite;
    engine::Event<> onCollideCorrectObject;
    engine::Event<> onCollideIncorrectObject;
    // The layer's own labels, taken at creation.
    engine::Ref<ObjectLabel> objectLabels;

    void OnCreated() override;
    void OnContactBegan2D(const engine::Collision2D& collision) override;

private:
    void Show(const std::shared_ptr<engine::Sprite>& sprite);
};

}  // namespace Fizzmoor::Common
