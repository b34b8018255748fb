/*
 * Lets a test play the camera. Body makes a pose, Detection joins two of them into one frame, and
 * Raise sends that frame through the manager's event to the components that have subscribed. Build
 * has to come first, as it fills the pointers that Raise and the tests use, and one engine frame
 * must follow it before the components have started and can react. The scene owns the objects, so
 * the pointers hold only while those objects live.
 */
#pragma once

// Test support of the costume setup: scripted two-player poses and a screen with both containers
// and hint controllers over an inactive detection manager that the test feeds.

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/records/PoseDetection.h"
#include "buildingblocks/costumes/CostumeArt.h"
#include "buildingblocks/costumes/CostumeComponent.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameruntime/camerainput/ARInputConfig.h"
#include "landing/costumesetup/CostumePairContainer.h"
#include "landing/costumesetup/CostumeSetupPlayerContainer.h"
#include "landing/costumesetup/CostumeSetupView.h"
#include "landing/costumesetup/SetupHintController.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Fizzmoor::Common::testing {

using P = Lumo::Pose;

// A standing body centred at x `cx` of a 256 x 144 frame, without the listed nodes.
inline std::shared_ptr<P> Body(int cx, const std::set<int>& hidden = {}) {
    // The x offsets count from cx, while y is the absolute row, growing downwards from the nose at
    // 30 to the knees at 110. The body faces the camera, so its right side has the smaller x:
    // Body(60) puts the right shoulder at 50 and the left one at 70. The wrists reach furthest, 16
    // pixels to each side.
    const std::map<int, std::pair<int, int>> nodes = {
        {P::kNoseNodeIndex, {0, 30}},           {P::kChestNodeIndex, {0, 45}},         {P::kRightShoulderNodeIndex, {-10, 46}},
        {P::kLeftShoulderNodeIndex, {10, 46}},  {P::kRightElbowNodeIndex, {-14, 62}},  {P::kLeftElbowNodeIndex, {14, 62}},
        {P::kRightWristNodeIndex, {-16, 80}},   {P::kLeftWristNodeIndex, {16, 80}},    {P::kRightHipNodeIndex, {-5, 80}},
        {P::kLeftHipNodeIndex, {5, 80}},        {P::kRightKneeNodeIndex, {-6, 110}},   {P::kLeftKneeNodeIndex, {6, 110}}};
    auto pose = std::make_shared<P>();
    pose->pixelsPerInch = 4.0;
    for (const auto& [index, offset] : nodes) {
        // A hidden node keeps the values a new pose gives it. It is skipped rather than removed,
        // so the index still leads to a node.
        if (hidden.count(index)) continue;
        Lumo::PoseNode& node = *pose->nodes[static_cast<size_t>(index)];
        node.x = cx + offset.first;
        node.y = offset.second;
        node.confidence = 1.0f;
        node.isDetected = true;
    }
    return pose;
}

inline std::shared_ptr<Lumo::PoseDetection> Detection(std::shared_ptr<P> one, std::shared_ptr<P> two) {
    auto detection = std::make_shared<Lumo::PoseDetection>();
    // Must match the frame Body draws in, because the controllers judge a node's position against
    // this size.
    detection->frameSize = {256.0f, 144.0f};
    // The position in the vector is the player index. A null pose becomes a null entry, which
    // SetupHintController takes as that player not being seen in this frame.
    detection->playerPoseByPlayerIndex = std::vector<std::shared_ptr<Lumo::PlayerPose>>{
        one ? std::make_shared<Lumo::PlayerPose>(one, 0.0, 0) : nullptr,
        two ? std::make_shared<Lumo::PlayerPose>(two, 0.0, 1) : nullptr};
    return detection;
}

// A costume part template drawn by CostumeArt.
inline engine::Prefab PartTemplate(CostumeComponent::Part part) {
    // The lambda captures the part by value because it runs later, when the prefab is
    // instantiated. The art is built for player one on both sides; the dressing test checks that
    // each worn part ends up with its container's player.
    return engine::Prefab{CostumeArt::PartName(part),
                          [part](engine::GameObject& root) { CostumeArt::Build(&root, part, Agent::PlayerOne); }};
}

inline engine::Prefab PairTemplate(CostumeComponent::Part left, CostumeComponent::Part right) {
    return engine::Prefab{"Pair", [left, right](engine::GameObject& root) {
                              // Both halves are built under one root, and the pair component tells
                              // the container which is which. A pair therefore adds two entries to
                              // assignedCostumes in one dressing step.
                              auto& pair = root.AddComponent<CostumePairContainer>();
                              pair.leftCostume = &CostumeArt::Build(&root, left, Agent::PlayerOne);
                              pair.rightCostume = &CostumeArt::Build(&root, right, Agent::PlayerOne);
                          }};
}

// Gloves and knee pads, no head part.
inline std::shared_ptr<CostumeCollection> GlovesAndKnees() {
    // With the tag this makes three dressing steps and five parts: one tag, two gloves and two
    // knee pads. Tests that need a head part add it to outfits[0].
    auto collection = std::make_shared<CostumeCollection>();
    CostumeCollection::CostumeOutfit outfit;
    outfit.handCostume = PairTemplate(CostumeComponent::Part::LeftHandGlove, CostumeComponent::Part::RightHandGlove);
    outfit.kneeCostume = PairTemplate(CostumeComponent::Part::LeftKneePad, CostumeComponent::Part::RightKneePad);
    collection->outfits.push_back(outfit);
    return collection;
}

// In each array index 0 belongs to player one and index 1 to player two.
struct CostumeSetupScene {
    Lumo::CvDetectionManager* manager = nullptr;
    CostumeSetupView* view = nullptr;
    std::array<CostumeSetupPlayerContainer*, 2> containers{};
    std::array<SetupHintController*, 2> hints{};
    std::array<engine::ui::Text*, 2> bubbleTexts{};
    std::array<engine::GameObject*, 2> bubbles{};

    // Builds the scene; the first frame starts every component.
    void Build(engine::testing::TestEngine& test,
               std::vector<std::shared_ptr<const CostumeCollection>> collections = {GlovesAndKnees()}) {
        test.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
            tracking.SetActive(false);  // never starts a camera; the test raises its events
            manager = &tracking.AddComponent<Lumo::CvDetectionManager>();
            engine::GameObject& picture = scene.CreateGameObject("VideoInput");
            // Same 16:9 shape as the pose frame, so both axes share one scale: 256 x 0.075 = 19.2
            // and 144 x 0.075 = 10.8.
            engine::ui::RectTransform::Of(picture).SetSizeDelta({19.2f, 10.8f});
            ARInputConfig& input = scene.CreateGameObject("ARInput").AddComponent<ARInputConfig>();
            input.detectionManager = manager;
            input.videoInputRect = &engine::ui::RectTransform::Of(picture);

            engine::GameObject& screen = scene.CreateGameObject("CostumeSetupView");
            for (int i = 0; i < 2; ++i) {
                const Agent agent = i == 0 ? Agent::PlayerOne : Agent::PlayerTwo;
                engine::GameObject& side = engine::GameObject::Create(i == 0 ? "PlayerOne" : "PlayerTwo", &screen);
                auto& container = side.AddComponent<CostumeSetupPlayerContainer>();
                container.player = agent;
                container.chestTag = PartTemplate(CostumeComponent::Part::Chest);
                container.costumeCollections = collections;
                containers[static_cast<size_t>(i)] = &container;
                engine::GameObject& hintObject = engine::GameObject::Create(i == 0 ? "HintsOne" : "HintsTwo", &screen);
                // No animators and no sliding panel are assigned, so the controller takes its
                // branches for null references, and a hint counts as shown without waiting for a
                // tween.
                auto& hint = hintObject.AddComponent<SetupHintController>();
                hint.player = agent;
                // The link the controller needs to reach Ready, since it asks this container
                // whether the costume is finished.
                hint.costumeSetupPlayerContainer = &container;
                engine::GameObject& bubble = engine::GameObject::Create("Bubble", &hintObject);
                // Starts hidden, so a visible bubble in a test means that the controller has
                // switched it on.
                bubble.SetActive(false);
                hint.bodyIndicatorBubble = &bubble;
                bubbleTexts[static_cast<size_t>(i)] = &bubble.AddComponent<engine::ui::Text>();
                hint.bodyIndicatorBubbleTextField = bubbleTexts[static_cast<size_t>(i)];
                bubbles[static_cast<size_t>(i)] = &bubble;
                hints[static_cast<size_t>(i)] = &hint;
            }
            // Added after the loop because it takes the containers and controllers created there.
            view = &screen.AddComponent<CostumeSetupView>();
            view->costumeContainers = {containers[0], containers[1]};
            view->hintControllers = {hints[0], hints[1]};
        });
    }

    // Pass null for a player who has left the picture. Each call builds a new detection, so
    // earlier ones are not altered.
    void Raise(std::shared_ptr<P> one, std::shared_ptr<P> two) { manager->capturePoseDetection.Invoke(Detection(one, two)); }
};

}  // namespace Fizzmoor::Common::testing
