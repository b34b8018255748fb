#pragma once

#include "gameruntime/setup/GameSetupBox.h"

#include "bodytracking/records/Pose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/async/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Cancellation.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/ReactiveProperty.h"
#include "engine/reactive/Subscription.h"
#include "engine/ui/RectTransform.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/messaging/AsyncMessageBroker.h"

#include <glm/vec2.hpp>
#include <opencv2/core/types.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <variant>
#include <vector>

namespace Lumo {
class CvDetectionManager;
}

namespace Fizzmoor::Common {

// The model of the body-positioning setup screen: runs the setup stages, tests each pose frame
// against the player boxes while calibrating, publishes one body rectangle per player for the view,
// asks for sounds and relays the close button. Plain object owned by the mini-game UI manager;
// main thread only (pose events, stage changes, brokers and delays all run on the frame loop).
class GameSetupViewModel {
public:
    // Every transition acts only from its predecessor.
    enum class SetupStage : int32_t {
        Initializing = 0,
        CustomSecondarySetupPreStep = 1,
        CustomMainSetupPreStep = 2,
        Calibrating = 3,
        Stablizing = 4,
        CustomMainSetupPostStep = 5,
        CustomSecondarySetupPostStep = 6,
        DisplayRule = 7,
        Countdown = 8,
        Completed = 9,  // written by the view when its countdown ends
    };

    // A game's own setup step: a bound callback whose task the setup awaits. A cancelled task
    // halts the setup in that step's stage.
    using CustomSetupStep = std::function<engine::Task<void>()>;

    struct CustomSetupSteps {
        CustomSetupStep secondarySetupPreStep;
        CustomSetupStep mainSetupPreStep;
        CustomSetupStep mainSetupPostStep;
        CustomSetupStep secondarySetupPostStep;
    };

    struct Config {
        // Fraction of each required part's area that must lie inside the box.
        float goodPoseMinimalOverlapPercent = 1.0f;
        // Process-frame pixels the body must end above the bottom of a full-body box.
        float goodPoseMinimalBottomMargin = 10.0f;
        int32_t transitionFromStablizingDelayMs = 600;
        // Time in DisplayRule when the game has no intro animation.
        int32_t transitionToCountdownStageDelayMs = 3000;
        bool skipCalibratingStage = false;
        bool skipStablizingStage = false;
        std::optional<CustomSetupSteps> customSetupSteps;
    };

    // (player index, centre, size, passed); centre and size in container units from the
    // container's top-left corner, y down.
    using BodyInfo = std::tuple<int32_t, glm::vec2, glm::vec2, bool>;
    using Rect = cv::Rect_<float>;

    // Seconds the game's intro animation is shown before the countdown (set by the landing flow);
    // without it the animation time is 0.
    static inline std::function<double(const ActivityBase&)> getAnimationTimeForGame;

    engine::ReactiveProperty<SetupStage> setupStage{SetupStage::Initializing};
    AsyncMessageBroker<std::monostate> onTapCloseButton;
    AsyncMessageBroker<BodyInfo> bodyInfo;
    AsyncMessageBroker<std::shared_ptr<engine::AudioClip>> playAudio;
    std::shared_ptr<ActivityBase> activity;
    engine::Ref<Lumo::CvDetectionManager> cvDetectionManager;
    // Set by the view when it binds, before the first pose frame.
    engine::Ref<engine::ui::RectTransform> containerRect;
    std::shared_ptr<engine::AudioClip> countdownAudio;
    std::vector<engine::Ref<GameSetupBox>> boxes;
    // Process-frame pixels, one per box in box order (fewer when a box has no layout); fixed by
    // the first pose frame handled.
    std::vector<Rect> scaledSetupRects;
    // Players found in each box, rebuilt for every pose frame.
    std::vector<int32_t> playersInRect;
    bool isReadyForSetup = false;
    // The body-part hint key ("view_costume_setup_body_hint_...") of the first player in view who
    // is in no box, for the part that fails that player's own box; empty while nobody is seen or
    // every player seen is in a box. Rebuilt for every pose frame.
    std::string placementHintKey;
    std::string localId;
    Config config;
    // Cancelled by the owner when the setup completes or is closed.
    engine::CancellationSource cancellationSource;

    // Starts the stage machine at once: without pre-steps it is Calibrating when this returns.
    GameSetupViewModel(Config config, std::shared_ptr<ActivityBase> activity, Lumo::CvDetectionManager* cvDetectionManager);
    ~GameSetupViewModel();
    GameSetupViewModel(const GameSetupViewModel&) = delete;
    GameSetupViewModel& operator=(const GameSetupViewModel&) = delete;

    float ContainerHeight() const;

    // The pose handler, registered on the detection manager while calibrating.
    void HandlePoseIfNeeded(const std::shared_ptr<Lumo::PoseDetection>& detection);

    bool CalibratePoseOnBox(const Lumo::Pose& pose, const GameSetupBox& box, const Rect& boxRect) const;
    // The hint key of the first required part that keeps the pose out of the box (the whole body
    // when only the bottom margin fails); empty when the pose passes.
    std::string PlacementHintKey(const Lumo::Pose& pose, const GameSetupBox& box, const Rect& boxRect) const;
    void ComputeTargetBodyRectInfo(const Lumo::Pose& pose, glm::vec2 frameSize, const GameSetupBox& box,
                                   int32_t playerIndex, float scale, bool passed);
    std::vector<Rect> GetRequiredPosesForSetupBox(const Lumo::Pose& pose, const GameSetupBox& box) const;
    static Rect ComputeBoxForPoseNode(double pixelsPerInch, const Lumo::PoseNode& node);
    static float GetOverlapSize(const Rect& a, const Rect& b);
    // An absent rectangle gives the zero rectangle.
    static Rect ConvertRect2dToRect(const Lumo::RectRef& rect);

private:
    engine::Task<void> TransitionToCustomSecondarySetupPreStepStage();
    engine::Task<void> TransitionToCustomMainSetupPreStepStage();
    void TransitionToCalibratingStage();
    engine::Task<void> TransitionToStablizingStage();
    engine::Task<void> TransitionToCustomMainSetupPostStepStage();
    engine::Task<void> TransitionToCustomSecondarySetupPostStepStage();
    engine::Task<void> TransitionToDisplayRuleStage();
    void TransitionToCountDownStage();

    // Runs `step` (when set); true when the setup may go on.
    engine::Task<bool> RunCustomStep(const CustomSetupStep& step);
    void RegisterPoseHandler();
    void RemovePoseHandler();
    void ComputeScaledSetupRects(glm::vec2 frameSize);

    // Cleared when the model goes, so routines still waiting stop instead of touching it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    engine::EventHandle poseHandle_ = 0;
    engine::Subscription closeSubscription_;
};

}  // namespace Fizzmoor::Common
