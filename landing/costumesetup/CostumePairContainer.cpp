/*
 * Passes the player and a shared silhouette flag to both parts of a pair, skipping a missing side,
 * and ties each flag subscription to its part's destruction.
 */
#include "landing/costumesetup/CostumePairContainer.h"

#include "buildingblocks/costumes/CostumeComponent.h"

namespace Fizzmoor::Common {

void CostumePairContainer::BindSilhouetteFlag(CostumeComponent& part, const Flag& silhouetteIsReady) {
    if (!silhouetteIsReady) return;
    // Captured as a Ref and looked up on each change, so the callback does not rely on a raw
    // reference to the part.
    engine::Ref<CostumeComponent> target(&part);
    silhouetteIsReady
        ->Subscribe([target](const bool& ready) {
            if (CostumeComponent* costume = target.get()) costume->SetSilhouetteIsReady(ready);
        })
        .AddTo(part.destroyCancellationToken());
}

void CostumePairContainer::SetConfig(Agent player, const Flag& silhouetteIsReady) {
    for (const engine::Ref<CostumeComponent>& side : {leftCostume, rightCostume}) {
        CostumeComponent* part = side.get();
        if (!part) continue;
        part->SetPlayer(player);
        BindSilhouetteFlag(*part, silhouetteIsReady);
    }
}

}  // namespace Fizzmoor::Common
