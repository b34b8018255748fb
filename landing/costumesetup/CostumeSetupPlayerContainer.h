#pragma once

#include "buildingblocks/costumes/CostumeSetupConfig.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/ReactiveProperty.h"
#include "gameruntime/definitions/Agent.h"
#include "landing/costumesetup/CostumeCollection.h"
#include "landing/costumesetup/CostumeSetupState.h"
#include "landing/costumesetup/PlayerHintBodyPartExtensions.h"

#include <memory>
#include <vector>

namespace Lumo {
class CvDetectionManager;
class PoseDetection;
}  // namespace Lumo

namespace Fizzmoor::Common {

class CostumeComponent;

// One player's side of the costume setup: waits until the player's trunk is seen in their half,
// then gives them a chest tag and dresses them in a head part, gloves and knee pads from a chosen
// costume collection, each after its own delay. Main thread. Destroying it ends its pose
// subscription and its dressing routine.
class CostumeSetupPlayerContainer : public engine::Component {
public:
    using Flag = std::shared_ptr<engine::ReactiveProperty<bool>>;

    static constexpr const char* kNoCollectionsError = "No costume collections available";

    Agent player = Agent::PlayerOne;
    // The name-tag template (a CostumeComponent).
    engine::Prefab chestTag;
    std::shared_ptr<const CostumeCollection> baseCostumeCollection;
    std::vector<std::shared_ptr<const CostumeCollection>> costumeCollections;
    std::shared_ptr<const CostumeSetupConfig> costumeSetupConfig = std::make_shared<CostumeSetupConfig>();

    engine::ReactiveProperty<bool> costumeReady{false};
    // Handed over by the screen; every costume part follows it.
    Flag silhouetteIsReady = std::make_shared<engine::ReactiveProperty<bool>>(false);
    engine::ReactiveProperty<CostumeSetupState> setupState{CostumeSetupState::AwaitingTrunk};
    PlayerHintBodyPartExtensions::LastDetectedLookup poseNodeLastDetectedTime;
    engine::Ref<Lumo::CvDetectionManager> cvDetectionManager;
    float startSetupTime = 0.0f;
    std::vector<engine::Ref<CostumeComponent>> assignedCostumes;

    // The collections whose IsAvailable() holds now, in list order.
    std::vector<std::shared_ptr<const CostumeCollection>> availableCostumeCollections() const;
    // None (logged) when no collection is available.
    std::shared_ptr<const CostumeCollection> SelectCostumeCollection() const;
    void OnPoseDetected(const Lumo::PoseDetection& detection);
    engine::Task<void> EnableCostumeComponentsInOrder();
    void DisableCostumeEntryAnimations();

    void OnCreated() override;
    void OnStarted() override;
    void OnDestroyed() override;

private:
    struct Picked {
        const CostumeCollection::CostumeOutfit* head = nullptr;  // the head part and its nose
        const engine::Prefab* hands = nullptr;
        const engine::Prefab* knees = nullptr;
    };
    Picked PickParts(const CostumeCollection& collection) const;
    void AddChestTag();
    engine::Task<void> CreateHeadAfter(const CostumeCollection::CostumeOutfit* outfit, float delay);
    engine::Task<void> CreatePairAfter(const engine::Prefab* pair, float delay);
    CostumeComponent* Place(const engine::Prefab& prefab, bool withFlag);

    engine::EventHandle poseHandle_{};
    engine::Ref<Lumo::CvDetectionManager> subscribedTo_;
};

}  // namespace Fizzmoor::Common
