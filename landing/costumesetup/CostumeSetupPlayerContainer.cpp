/*
 * Dresses one player once the tracked trunk has been seen recently enough. Each pose detection
 * stamps the trunk nodes seen in it; the first one that comes after the start delay and finds all
 * stamps fresh moves setupState on, places the chest tag and starts the dressing coroutine. That
 * coroutine chooses a collection, picks up to three kinds of part from it and the base collection,
 * creates them at staggered times and finally sets costumeReady. Placed parts gather in
 * assignedCostumes, so that their entry animations can be switched off later.
 */
#include "landing/costumesetup/CostumeSetupPlayerContainer.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/costumes/CostumeComponent.h"
#include "buildingblocks/followers/PoseNodeExtensions.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/PlayerExtensions.h"
#include "landing/costumesetup/CostumePairContainer.h"

#include <fmt/format.h>

namespace Fizzmoor::Common {

namespace {

using Part = BodyIndicatorBodyPart;
using Ext = PlayerHintBodyPartExtensions;

float CostumeSetupPlayerContainerNow() { return static_cast<float>(engine::Time::time()); }

// One entry drawn uniformly; none for an empty list.
template <class T>
T Draw(const std::vector<T>& entries) {
    // T is a pointer type in the uses below, so an empty list gives null, which PickParts reads as
    // a kind still to be filled.
    if (entries.empty()) return T{};
    return entries[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(entries.size())))];
}

}  // namespace

void CostumeSetupPlayerContainer::OnCreated() {
    cvDetectionManager = engine::FindObjectOfType<Lumo::CvDetectionManager>(true);
    // 0.0f stands for never seen: AllNodesDetectedWithinNSeconds rejects it, so the trunk cannot
    // pass until each of its four nodes has been stamped. The entries must exist before that check
    // looks them up.
    for (int32_t node : Ext::RequiredPoseNodeIndices(Part::Trunk)) poseNodeLastDetectedTime[node] = 0.0f;
}

void CostumeSetupPlayerContainer::OnStarted() {
    if (Lumo::CvDetectionManager* manager = cvDetectionManager.get()) {
        poseHandle_ = manager->capturePoseDetection.Add(
            [this](const std::shared_ptr<Lumo::PoseDetection>& detection) {
                if (detection) OnPoseDetected(*detection);
            },
            this);
        // Remembers the manager that holds the handler, so OnDestroyed removes the handle from
        // that one even if cvDetectionManager has been changed since.
        subscribedTo_ = manager;
    }
    startSetupTime = CostumeSetupPlayerContainerNow();
}

void CostumeSetupPlayerContainer::OnDestroyed() {
    if (Lumo::CvDetectionManager* manager = subscribedTo_.get()) manager->capturePoseDetection.Remove(poseHandle_);
    subscribedTo_.reset();
}

std::vector<std::shared_ptr<const CostumeCollection>> CostumeSetupPlayerContainer::availableCostumeCollections() const {
    std::vector<std::shared_ptr<const CostumeCollection>> out;
    for (const auto& collection : costumeCollections) {
        if (collection && collection->IsAvailable()) out.push_back(collection);
    }
    return out;
}

// A single candidate is returned without a draw. Among several, the first expirable one in list
// order wins outright, and only when there is none does the weighted draw decide.
std::shared_ptr<const CostumeCollection> CostumeSetupPlayerContainer::SelectCostumeCollection() const {
    const auto available = availableCostumeCollections();
    if (available.empty()) {
        engine::LogError(fmt::format("{}: {}", gameObject().GetSceneObjectPath(), kNoCollectionsError));
        return nullptr;
    }
    if (available.size() == 1) return available.front();
    for (const auto& collection : available) {
        if (collection->isExpirable) return collection;
    }
    // Running totals turn one random number into a weighted pick: three collections of weight 1
    // give totals 1, 2 and 3, and r = 1.4 takes the second, whose total is the first not below r.
    std::vector<std::pair<float, std::shared_ptr<const CostumeCollection>>> running;
    float total = 0.0f;
    for (const auto& collection : available) {
        const float weight = collection->OccurrenceWeight();
        if (!(weight > 0.0f)) continue;
        total += weight;
        running.emplace_back(total, collection);
    }
    const float r = engine::Random::Range(0.0f, total);
    for (const auto& [sum, collection] : running) {
        if (sum >= r) return collection;
    }
    // Fallback should r come out above the last total.
    return running.empty() ? nullptr : running.back().second;
}

void CostumeSetupPlayerContainer::OnPoseDetected(const Lumo::PoseDetection& detection) {
    std::shared_ptr<Lumo::PlayerPose> playerPose = detection.GetPlayerPose(PlayerExtensions::Index(player));
    if (!playerPose || !playerPose->pose) return;
    const float now = CostumeSetupPlayerContainerNow();
    // Stamps are taken in every setup state and during the start delay too, so nodes seen early
    // can count once the delay ends. A node missed in this detection keeps its old stamp, which
    // lets short dropouts pass within nSecondsToConsiderDetected.
    for (int32_t node : Ext::RequiredPoseNodeIndices(Part::Trunk)) {
        const auto& poseNode = playerPose->pose->nodes[static_cast<size_t>(node)];
        if (poseNode && PoseNodeExtensions::IsDetectedAndValidForAgent(*poseNode, player, detection.frameSize)) {
            poseNodeLastDetectedTime[node] = now;
        }
    }
    if (setupState.Value() != CostumeSetupState::AwaitingTrunk) return;
    if (now - startSetupTime < costumeSetupConfig->delayBeforeSilhouetteAndTag) return;
    if (!Ext::AllNodesDetectedWithinNSeconds(Part::Trunk, now, poseNodeLastDetectedTime,
                                             costumeSetupConfig->nSecondsToConsiderDetected)) {
        return;
    }
    // Set before the tag and the coroutine, so that later detections stop at the state check above
    // and do not start a second dressing.
    setupState = CostumeSetupState::DetectingNodes;
    AddChestTag();
    EnableCostumeComponentsInOrder().Forget("costume dressing");
}

CostumeComponent* CostumeSetupPlayerContainer::Place(const engine::Prefab& prefab, bool withFlag) {
    engine::GameObject& object = engine::Instantiate(prefab, &gameObject());
    CostumeComponent* part = object.GetComponent<CostumeComponent>();
    // The component may sit on the template's root or on a child; the root is tried first.
    if (!part) part = object.GetComponentInChildren<CostumeComponent>(true);
    if (!part) {
        engine::LogError(fmt::format("{}: the costume template {} carries no CostumeComponent",
                                     gameObject().GetSceneObjectPath(), prefab.name));
        return nullptr;
    }
    part->SetPlayer(player);
    // The chest tag comes in with withFlag false, so it gets the player but does not follow the
    // silhouette flag.
    if (withFlag) CostumePairContainer::BindSilhouetteFlag(*part, silhouetteIsReady);
    assignedCostumes.emplace_back(part);
    return part;
}

void CostumeSetupPlayerContainer::AddChestTag() {
    if (!chestTag.build) return;
    Place(chestTag, false);
}

// The result points into the given collection and into baseCostumeCollection instead of copying
// prefabs, so both must stay alive and unchanged until the parts are created. An outfit drawn
// whole may lack a kind: one with only a head part keeps that head, and its gloves and knee pads
// are then drawn from the base collection.
CostumeSetupPlayerContainer::Picked CostumeSetupPlayerContainer::PickParts(const CostumeCollection& collection) const {
    Picked picked;
    if (collection.selectionMode == CostumeCollection::CostumeSelectionMode::UniformRandomOutfit) {
        // Caught in EnableCostumeComponentsInOrder, which logs the message and ends the dressing.
        if (collection.outfits.empty()) throw std::runtime_error("the outfit collection has no outfits");
        const auto& outfit =
            collection.outfits[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(collection.outfits.size())))];
        if (outfit.headCostume.build) picked.head = &outfit;
        if (outfit.handCostume.build) picked.hands = &outfit.handCostume;
        if (outfit.kneeCostume.build) picked.knees = &outfit.kneeCostume;
    } else {
        picked = Picked{};
    }
    // Kind by kind from the non-empty entries; for the components mode from this collection, then
    // from the base collection for kinds still empty.
    auto fill = [](const CostumeCollection& from, Picked& into) {
        // Only outfits that carry a kind enter its list, so absent parts do not lower the odds: if
        // two of four outfits have gloves, each of those pairs has a chance of one half. Each kind
        // is drawn separately, so the result can mix outfits.
        std::vector<const CostumeCollection::CostumeOutfit*> heads;
        std::vector<const engine::Prefab*> hands;
        std::vector<const engine::Prefab*> knees;
        for (const auto& outfit : from.outfits) {
            if (outfit.headCostume.build) heads.push_back(&outfit);
            if (outfit.handCostume.build) hands.push_back(&outfit.handCostume);
            if (outfit.kneeCostume.build) knees.push_back(&outfit.kneeCostume);
        }
        // A kind already chosen is left alone, which makes the later call for the base collection
        // fill gaps only.
        if (!into.head) into.head = Draw(heads);
        if (!into.hands) into.hands = Draw(hands);
        if (!into.knees) into.knees = Draw(knees);
    };
    if (collection.selectionMode == CostumeCollection::CostumeSelectionMode::UniformRandomComponents) fill(collection, picked);
    if (baseCostumeCollection) fill(*baseCostumeCollection, picked);
    return picked;
}

// The outfit is read after the wait, so the collection owning it must outlive this task;
// EnableCostumeComponentsInOrder holds its chosen collection while awaiting it.
engine::Task<void> CostumeSetupPlayerContainer::CreateHeadAfter(const CostumeCollection::CostumeOutfit* outfit, float delay) {
    co_await engine::Delay(delay, destroyCancellationToken());
    Place(outfit->headCostume, true);
    if (outfit->matchingNoseCostume.build) Place(outfit->matchingNoseCostume, true);
}

engine::Task<void> CostumeSetupPlayerContainer::CreatePairAfter(const engine::Prefab* pair, float delay) {
    co_await engine::Delay(delay, destroyCancellationToken());
    engine::GameObject& object = engine::Instantiate(*pair, &gameObject());
    auto* container = object.GetComponent<CostumePairContainer>();
    if (!container) {
        engine::LogError(fmt::format("{}: the pair template {} carries no CostumePairContainer",
                                     gameObject().GetSceneObjectPath(), pair->name));
        co_return;
    }
    // Pairs do not go through Place: the container configures its own sides, and the sides that
    // exist are then recorded here so DisableCostumeEntryAnimations can reach them.
    container->SetConfig(player, silhouetteIsReady);
    for (const auto& side : {container->leftCostume, container->rightCostume}) {
        if (side) assignedCostumes.push_back(side);
    }
}

engine::Task<void> CostumeSetupPlayerContainer::EnableCostumeComponentsInOrder() {
    // Holds the chosen collection for the routine's whole run.
    co_await engine::Delay(0.0, destroyCancellationToken());
    float delay = costumeSetupConfig->initialCostumeDelay;
    std::shared_ptr<const CostumeCollection> collection = SelectCostumeCollection();
    // Leaving here or on a failed pick keeps costumeReady false, so CheckAllReady in the view does
    // not start the countdown.
    if (!collection) co_return;
    Picked picked;
    try {
        picked = PickParts(*collection);
    } catch (const std::exception& error) {
        engine::LogError(fmt::format("{}: dressing failed: {}", gameObject().GetSceneObjectPath(), error.what()));
        co_return;
    }
    std::vector<engine::Task<void>> parts;
    // A missing kind takes no time slot. With an initial delay of 1 and 0.5 between parts, head,
    // gloves and knee pads come at 1, 1.5 and 2; without gloves the knee pads come at 1.5.
    if (picked.head) {
        parts.push_back(CreateHeadAfter(picked.head, delay));
        delay += costumeSetupConfig->delayBetweenCostumeParts;
    }
    if (picked.hands) {
        parts.push_back(CreatePairAfter(picked.hands, delay));
        delay += costumeSetupConfig->delayBetweenCostumeParts;
    }
    if (picked.knees) {
        parts.push_back(CreatePairAfter(picked.knees, delay));
        delay += costumeSetupConfig->delayBetweenCostumeParts;
    }
    // The parts wait side by side, so each delay runs from the start of dressing and not from the
    // part before it.
    co_await engine::WhenAll(std::move(parts));
    // At this point the last part has only been created; the extra wait leaves time for its punch
    // and scale-in before the player counts as ready.
    co_await engine::Delay(costumeSetupConfig->punchDuration + costumeSetupConfig->scaleInDuration,
                           destroyCancellationToken());
    costumeReady = true;
}

// Walks only the parts recorded so far, so a part created after this call keeps its own entry
// animation.
void CostumeSetupPlayerContainer::DisableCostumeEntryAnimations() {
    for (const auto& part : assignedCostumes) {
        if (CostumeComponent* costume = part.get()) {
            costume->entryAnimation = CostumeComponent::InitialEntryAnimation::None;
            costume->SetEntryAnimation(CostumeComponent::InitialEntryAnimation::None);
        }
    }
}

}  // namespace Fizzmoor::Common
