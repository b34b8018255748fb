#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "minigames/copycat/PhotoCapturedEffectConfig.h"

#include <glm/vec4.hpp>

#include <memory>

namespace engine {
class FeedbackPlayer;
class Texture;
namespace ui {
class Canvas;
class RawImage;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

namespace Fizzmoor::CopyCat {

// A polaroid of one player's half of the round's photo with the player's score.
class PhotoCapturedEffect : public engine::Component {
public:
    static constexpr float kFrameOffsetX = 200.0f;
    static constexpr float kFrameTiltDegrees = 14.0f;

    engine::Ref<engine::ui::RectTransform> frame;
    engine::Ref<engine::ui::RawImage> imageContainer;
    engine::Ref<engine::FeedbackPlayer> transitionInFeedbacks;
    engine::Ref<engine::ui::Text> textMesh;
    glm::vec4 winnerTextColor{1.0f, 0.78f, 0.1f, 1.0f};
    glm::vec4 loserTextColor{0.35f, 0.35f, 0.4f, 1.0f};
    engine::Ref<engine::ui::Canvas> cameraSpaceCanvas;

    // Player 0's frame sits left (-200, 0) turned +14 degrees, any other player's right (200, 0)
    // turned -14 degrees; the text shows "{score}%" in the winner or loser colour.
    void SetConfig(const PhotoCapturedEffectConfig& config);
    const std::shared_ptr<engine::Texture>& picture() const { return picture_; }

    void OnStarted() override;

private:
    // The raw image refers to the picture by id only; the polaroid keeps it alive.
    std::shared_ptr<engine::Texture> picture_;
};

}  // namespace Fizzmoor::CopyCat
