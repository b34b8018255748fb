#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "minigames/zezovizo/NailBehaviour.h"
#include "minigames/zezovizo/NailedItGameConfig.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace Fizzmoor::NailedIt {

// One player's row of nails: turns each nail's hit into a row event and moves nails by whole hits
// within their travel, finishing a nail at either end. Main thread.
class NailsContainer : public engine::Component {
public:
    struct NailSetStatus {
        int nailIndex = 0;
        int positionY = 0;
        bool isComplete = false;
        glm::vec3 boundsTop{0.0f};  // top centre of the nail's collider
    };

    std::shared_ptr<const NailedItGameConfig> config;
    std::vector<engine::Ref<NailBehaviour>> nails;  // in row order
    int playerIndex = 0;
    // (player index, nail index, distance travelled)
    engine::Event<int, int, float> nailHit;
    // (player index, world position of the nail's top)
    engine::Event<int, glm::vec3> nailHammered;

    void OnStarted() override;
    // Moves every nail down by half its travel, to the middle.
    void SetupNails();
    void ShowNails();
    void HandleNailHit(int index, float distanceTravelled);
    void UpdateNailDepth(int nailIndex, int hits);
    std::vector<NailSetStatus> GetNailSetStatus() const;
};

}  // namespace Fizzmoor::NailedIt
