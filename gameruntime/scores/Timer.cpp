/*
 * Shows one of two backgrounds behind a time label and passes text and colours on to them. `type`
 * is read at start to set visibility and again at each recolouring, so changing it after start
 * redirects the colour but does not swap the visible background.
 */
#include "gameruntime/scores/Timer.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace Fizzmoor::Common {

void Timer::OnStarted() {
    if (engine::ui::Canvas* ownCanvas = canvas.get()) {
        if (engine::Camera* mainCamera = engine::Camera::main()) ownCanvas->SetWorldCamera(&mainCamera->gameObject());
    }
    // Accepts null, so a widget may be set up with just one of the backgrounds.
    auto show = [](engine::ui::Image* image, bool visible) {
        if (image) image->gameObject().SetActive(visible);
    };
    // A value outside the enum leaves both backgrounds as the scene set them.
    switch (type) {
        case Type::Default:
            show(defaultBackground.get(), true);
            show(pinTopBackground.get(), false);
            break;
        case Type::PinTop:
            show(defaultBackground.get(), false);
            show(pinTopBackground.get(), true);
            break;
    }
}

void Timer::UpdateTimer(const std::string& text) {
    if (engine::ui::Text* label = timerLabel.get()) label->SetText(text);
}

engine::ui::Image* Timer::Background() const {
    switch (type) {
        case Type::Default: return defaultBackground.get();
        case Type::PinTop: return pinTopBackground.get();
    }
    return nullptr;
}

void Timer::UpdateBackgroundAndTextColor(const glm::vec4& background, const glm::vec4& text) {
    if (engine::ui::Image* image = Background()) image->SetColor(background);
    if (engine::ui::Text* label = timerLabel.get()) label->SetColor(text);
}

}  // namespace Fizzmoor::Common
