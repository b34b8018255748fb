/*
 * Writes a score into a label, with an optional scale punch, and recolours the background behind
 * it. The widgets are looked up at each use, and an unset one skips only the work that needs it.
 */
#include "gameruntime/scores/Scoreboard.h"

#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace Fizzmoor::Common {
namespace {

constexpr float kPunchDuration = 0.2f;  // seconds
constexpr int kPunchVibrato = 10;
constexpr float kPunchElasticity = 1.0f;
constexpr float kScorePunch = 0.5f;
constexpr float kBreakRecordPunch = 1.75f;  // times the background's current scale

}  // namespace

void Scoreboard::OnStarted() {
    engine::ui::Canvas* ownCanvas = canvas.get();
    if (!ownCanvas) return;
    // Without a main camera the canvas keeps the camera it has.
    if (engine::Camera* mainCamera = engine::Camera::main()) ownCanvas->SetWorldCamera(&mainCamera->gameObject());
}

void Scoreboard::UpdateScore(const std::optional<std::string>& score, bool animated) {
    if (!score) return;
    engine::ui::Text* label = scoreLabel.get();
    if (!label) return;
    label->SetText(*score);
    if (!animated) return;
    // The label may be gone before the punch ends, so the callback holds a reference it can check
    // instead of the raw pointer.
    engine::Ref<engine::ui::Text> weakLabel = label;
    engine::Tweens::PunchScale(label->transform(), glm::vec3(kScorePunch), kPunchDuration, kPunchVibrato,
                               kPunchElasticity)
        ->OnComplete([weakLabel] {
            // An absolute scale, so a label set up at another size also ends at 1.
            if (engine::ui::Text* live = weakLabel.get()) live->transform().SetLocalScale(glm::vec3(1.0f));
        });
}

void Scoreboard::UpdateScoreAndBackgroundColor(const std::optional<std::string>& score, const glm::vec4& color) {
    UpdateScore(score, false);
    if (engine::ui::Image* image = background.get()) image->SetColor(color);
}

void Scoreboard::PlayBreakRecordAnimation() {
    engine::ui::Image* image = background.get();
    if (!image) return;
    image->SetColor(kBreakRecordColor);
    // Relative to the present size: a background at scale 2 is punched by 3.5.
    engine::Tweens::PunchScale(image->transform(), image->transform().localScale() * kBreakRecordPunch,
                               kPunchDuration, kPunchVibrato, kPunchElasticity);
}

}  // namespace Fizzmoor::Common
