/*
 * The text is read once, at start, so it must be set before then. The completion handler tests its
 * reference first, as the object may be gone before the tween ends.
 */
#include "gameruntime/ui/PopText.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace Fizzmoor::Common {

void PopText::OnStarted() {
    if (engine::ui::Text* label = GetComponentInChildren<engine::ui::Text>(true)) label->SetText(text);
    engine::Tweens::Move(transform(), transform().position() + glm::vec3(0.0f, 0.3f, 0.0f), 2.0f)
        ->SetEase(engine::Ease::OutCubic)
        .OnComplete([self = engine::Ref<engine::GameObject>(&gameObject())] {
            if (engine::GameObject* live = self.get()) engine::Destroy(live);
        });
}

}  // namespace Fizzmoor::Common
