/*
 * Fills a polaroid with its picture, score, tilt and side through SetConfig, and plays its
 * entrance when the component starts. Each widget is looked up on its own, so an unset one is
 * skipped and the others are still filled.
 */
#include "minigames/copycat/PhotoCapturedEffect.h"

#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureIds.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace Fizzmoor::CopyCat {

void PhotoCapturedEffect::SetConfig(const PhotoCapturedEffectConfig& config) {
    if (engine::ui::Canvas* canvas = cameraSpaceCanvas.get()) {
        engine::Camera* camera = config.camera.get();
        canvas->SetWorldCamera(camera ? &camera->gameObject() : nullptr);
    }
    // Stored before the id is taken, as the image below receives only an id and a size; without a
    // picture the size is 0 x 0.
    picture_ = config.imageTexture;
    if (engine::ui::RawImage* image = imageContainer.get()) {
        engine::ui::TextureRef ref;
        ref.id = engine::TextureIds::IdOf(picture_);
        ref.width = picture_ ? picture_->width() : 0;
        ref.height = picture_ ? picture_->height() : 0;
        ref.name = "polaroid";
        image->SetTexture(ref);
    }
    const bool first = config.playerIndex == 0;
    if (engine::ui::RectTransform* rect = frame.get()) {
        rect->SetAnchoredPosition({first ? -kFrameOffsetX : kFrameOffsetX, 0.0f});
        rect->transform().SetLocalEulerAngles({0.0f, 0.0f, first ? kFrameTiltDegrees : -kFrameTiltDegrees});
    }
    if (engine::ui::Text* text = textMesh.get()) {
        text->SetText(fmt::format("{0}%", config.score));
        // After a tie both polaroids arrive with isWinner set, so both scores use the winner
        // colour.
        text->SetColor(config.isWinner ? winnerTextColor : loserTextColor);
    }
}

void PhotoCapturedEffect::OnStarted() {
    if (engine::FeedbackPlayer* feedbacks = transitionInFeedbacks.get()) {
        // Feedbacks are initialised before they are played.
        feedbacks->Initialization();
        feedbacks->PlayFeedbacks();
    }
}

}  // namespace Fizzmoor::CopyCat
