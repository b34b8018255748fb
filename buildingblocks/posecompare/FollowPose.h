#pragma once

#include "buildingblocks/posecompare/PoseComparison.h"

#include "bodytracking/records/PoseDetection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::ui {
class Text;
}

namespace Fizzmoor::Common {

class ARGameCore;

// Developer harness for pose comparison in single-player scenes: X (outside production and Apple
// builds) starts a three-second capture of the first player's pose; the last pose captured becomes
// the comparison's target and every later pose is compared with it, the head, arm and leg
// similarities and the overall score shown in the labels. Main thread.
class FollowPose : public engine::Component {
public:
    enum class State : int32_t { Idle = 0, Capturing = 1, Comparing = 2 };
    static constexpr float kCaptureSeconds = 3.0f;

    // The pose source; the scene's single-player core when not set.
    engine::Ref<ARGameCore> gameCore;
    engine::Ref<engine::ui::Text> countDownText;
    engine::Ref<engine::ui::Text> headSimilarityText;
    engine::Ref<engine::ui::Text> leftArmSimilarityText;
    engine::Ref<engine::ui::Text> rightArmSimilarityText;
    engine::Ref<engine::ui::Text> leftLegSimilarityText;
    engine::Ref<engine::ui::Text> rightLegSimilarityText;
    engine::Ref<engine::ui::Text> overallScoreText;
    // Head, left arm, right arm, left leg, right leg.
    std::vector<engine::Ref<engine::ui::Text>> bodyPartSimilarityTextList;
    float timeRemaining = 0.0f;
    std::shared_ptr<Lumo::Pose> lastCapturedPose;
    PoseComparison poseComparison;
    State state = State::Idle;

    // What X does: forget the captured pose and capture for three seconds.
    void StartCapture();
    void ListenTo(engine::Event<std::shared_ptr<Lumo::PoseDetection>>& didCapturePose);
    void HandlePoseDetection(const std::shared_ptr<Lumo::PoseDetection>& detection);

    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void ShowScores();
    engine::Subscription poseSubscription_;
};

}  // namespace Fizzmoor::Common
