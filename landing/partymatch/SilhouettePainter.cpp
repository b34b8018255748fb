/*
 * Recolours one player's silhouette on each frame from what the hint controller holds at that
 * moment, keeping no state of its own. The controller's state picks the outline colour, and its
 * last-detected times, set against the current time, pick green or red for each body part.
 */
#include "landing/partymatch/SilhouettePainter.h"

#include "engine/time/Time.h"
#include "engine/ui/ProceduralImage.h"
#include "landing/costumesetup/SetupHintController.h"

namespace Fizzmoor::Common {

namespace {

using Part = BodyIndicatorBodyPart;
// Must keep the order of the parts array in the header, because one index serves both.
constexpr std::array<Part, 7> kParts{Part::Head, Part::Chest, Part::LeftArm, Part::RightArm,
                                     Part::Hips, Part::LeftLeg, Part::RightLeg};

}  // namespace

void SilhouettePainter::OnFrame() {
    SetupHintController* controller = hints.get();
    if (!controller) return;
    using State = SetupHintController::SilhouetteAnimationState;
    const State state = controller->state.Value();
    if (engine::ui::ProceduralImage* line = outline.get()) {
        const glm::vec4 colour = state == State::Ready      ? glm::vec4{0.35f, 0.9f, 0.45f, 0.9f}
                                 : state == State::Detected ? glm::vec4{0.96f, 0.96f, 0.98f, 0.8f}
                                 : state == State::Missing  ? glm::vec4{0.98f, 0.62f, 0.25f, 0.8f}
                                                            : glm::vec4{0.5f, 0.5f, 0.6f, 0.5f};
        line->SetColor(colour);
    }
    const float now = static_cast<float>(engine::Time::time());
    // In seconds: a part counts as seen while its nodes were detected within this span, so a short
    // dropout does not turn it red.
    const float window = controller->costumeSetupConfig->nSecondsToConsiderDetected;
    for (size_t i = 0; i < kParts.size(); ++i) {
        engine::ui::ProceduralImage* part = parts[i].get();
        if (!part) continue;
        const bool seen = PlayerHintBodyPartExtensions::AllNodesDetectedWithinNSeconds(
            kParts[i], now, controller->poseNodeLastDetectedTime, window);
        part->SetColor(seen ? glm::vec4{0.35f, 0.9f, 0.45f, 0.95f} : glm::vec4{0.95f, 0.3f, 0.35f, 0.85f});
    }
}

}  // namespace Fizzmoor::Common
