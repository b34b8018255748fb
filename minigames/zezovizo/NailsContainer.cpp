/*
 * Reports hits and applies them as two separate steps. A nail's hitObserver leads through
 * HandleNailHit to the nailHit event, which moves nothing; a nail changes depth only when
 * UpdateNailDepth is called. Depth is kept in positionY as whole hits away from the middle, where
 * SetupNails places the nails at the start, and later moves are relative to that height.
 */
#include "minigames/zezovizo/NailsContainer.h"

#include <algorithm>
#include <cstdlib>

namespace Fizzmoor::NailedIt {

void NailsContainer::OnStarted() {
    if (!config) config = std::make_shared<NailedItGameConfig>();
    for (size_t i = 0; i < nails.size(); ++i) {
        NailBehaviour* nail = nails[i].get();
        if (!nail) continue;
        // The callback is stored in the nail, so it holds a Ref and checks it in case the row is
        // gone.
        nail->hitObserver.Add([self = engine::Ref<NailsContainer>(this), index = static_cast<int>(i)](float distance) {
            if (NailsContainer* container = self.get()) container->HandleNailHit(index, distance);
        });
    }
    SetupNails();
}

void NailsContainer::SetupNails() {
    const float offset = (config->maxYOffset - config->minYOffset) * -0.5f;
    for (const auto& ref : nails) {
        if (NailBehaviour* nail = ref.get()) {
            glm::vec3 position = nail->transform().localPosition();
            position.y += offset;
            nail->transform().SetLocalPosition(position);
        }
    }
}

void NailsContainer::ShowNails() {
    for (const auto& ref : nails) {
        if (NailBehaviour* nail = ref.get()) nail->Show();
    }
}

void NailsContainer::HandleNailHit(int index, float distanceTravelled) {
    if (nailHit.HasHandlers()) nailHit.Invoke(playerIndex, index, distanceTravelled);
}

void NailsContainer::UpdateNailDepth(int nailIndex, int hits) {
    if (nailIndex < 0 || nailIndex >= static_cast<int>(nails.size())) return;
    NailBehaviour* nail = nails[static_cast<size_t>(nailIndex)].get();
    if (!nail || config->numberOfHitsToSet <= 0) return;
    const int half = config->numberOfHitsToSet / 2;
    const int old = nail->positionY;
    // With 10 hits to set, half is 5: a nail at +4 that takes 6 hits stops at +5 and moves down
    // one step, as the move below uses next - old.
    const int next = std::clamp(old + hits, -half, half);
    if (std::abs(next) >= half) {
        nail->SetProgressComplete(hits > 0);
        // Negative hits can finish a nail too, at the high end, but that raises no nailHammered.
        if (hits > 0) nailHammered.Invoke(playerIndex, nail->GetColliderTopCenter());
    }
    const float step = -(config->maxYOffset - config->minYOffset) / static_cast<float>(config->numberOfHitsToSet);
    glm::vec3 position = nail->transform().localPosition();
    position.y += step * static_cast<float>(next - old);
    nail->transform().SetLocalPosition(position);
    nail->positionY = next;
}

std::vector<NailsContainer::NailSetStatus> NailsContainer::GetNailSetStatus() const {
    std::vector<NailSetStatus> out;
    for (size_t i = 0; i < nails.size(); ++i) {
        const NailBehaviour* nail = nails[i].get();
        if (!nail) continue;
        out.push_back({static_cast<int>(i), nail->positionY, nail->IsComplete(), nail->GetColliderTopCenter()});
    }
    return out;
}

}  // namespace Fizzmoor::NailedIt
