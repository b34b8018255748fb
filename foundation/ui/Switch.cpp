/*
 * A click only writes `value`; the subscription to it shows and hides the objects, so owners'
 * writes take the same path. Both subscriptions end with the component.
 */
#include "foundation/ui/Switch.h"

#include "engine/core/GameObject.h"

void Switch::OnStarted() {
    button = GetComponent<engine::ui::Button>();
    if (engine::ui::Button* b = button.get()) {
        b->onClick.Subscribe([this] { value = !value.Value(); }).AddTo(destroyCancellationToken());
    }
    value.Subscribe([this](const bool& on) {
             if (engine::GameObject* object = onObject.get()) object->SetActive(on);
             if (engine::GameObject* object = offObject.get()) object->SetActive(!on);
         })
        .AddTo(destroyCancellationToken());
}
