/*
 * Drives the setup screen from construction to the countdown and judges whether the players stand
 * where the game needs them. The constructor starts a chain of transitions that each check the
 * current stage, write their own and, after a custom step or a delay where one applies, call the
 * next. The chain pauses in calibration, where pose frames are turned into frame-pixel rectangles
 * and compared with the boxes until each box holds exactly one player. Results leave through the
 * brokers and the stage property. Waiting routines keep a shared flag, because the model can be
 * destroyed before they resume.
 */
#include "gameruntime/setup/GameSetupViewModel.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/storage/AppPaths.h"
#include "foundation/config/PlatformUtils.h"

#include <algorithm>

namespace Fizzmoor::Common {
namespace {

constexpr const char* kMissingBoxLayoutError = "Unable to get RectTransform from GameSetupBox";

// Zero also serves as the mark of an undetected part, because absent boxes and undetected nodes
// are turned into the zero rectangle.
float Area(const GameSetupViewModel::Rect& rect) { return rect.width * rect.height; }

// Relative slack of the overlap test: a part lying wholly inside a box must pass although
// (x + width) - x is not exactly width in floats.
constexpr float kOverlapTolerance = 1e-4f;

// The layout rectangle of a direct child of a parent of `parentSize` container units: left and
// top measured from the parent's top-left corner, y down.
GameSetupViewModel::Rect LayoutInParent(const engine::ui::RectTransform& rect, glm::vec2 parentSize) {
    // Worked example: parent 320 x 240, both anchors (0.5, 1), pivot (0, 1), no offset, size delta
    // 160 x 220. The pivot lands at (160, 240), the lower left corner at (160, 20), and the result
    // is (160, 0, 160, 220).
    const glm::vec2 anchorMin = rect.anchorMin();
    const glm::vec2 anchorMax = rect.anchorMax();
    // Spread anchors contribute their share of the parent and the delta is added to it; with equal
    // anchors the delta alone is the size.
    const glm::vec2 size = (anchorMax - anchorMin) * parentSize + rect.sizeDelta();
    const glm::vec2 anchorPoint = (anchorMin + (anchorMax - anchorMin) * rect.pivot()) * parentSize;
    const glm::vec2 pivotPosition = anchorPoint + rect.anchoredPosition();
    const glm::vec2 lowerLeft = pivotPosition - rect.pivot() * size;
    // The layout values count y upwards from the parent's bottom edge, while pose rectangles count
    // downwards from the top, so the upper edge is subtracted from the parent's height.
    const float top = parentSize.y - (lowerLeft.y + size.y);
    return {lowerLeft.x, top, size.x, size.y};
}

// The game's intro sound: a path below the streaming assets; none when empty or refused.
std::shared_ptr<engine::AudioClip> LoadIntroAudio(const std::string& relative) {
    if (relative.empty()) return nullptr;
    // A leading slash matters because joining an absolute path with the filesystem operator would
    // discard the assets folder. The dot test is a plain substring search, so a file name that
    // merely contains two dots in a row is refused too.
    if (relative.find("..") != std::string::npos || relative.front() == '/') {
        engine::LogWarning("GameSetupViewModel: refused intro audio path '" + relative + "'");
        return nullptr;
    }
    // A clip that fails to load becomes a warning and a null result, so the rule stage carries on
    // without sound instead of ending the stage chain with an exception.
    try {
        return engine::AudioClip::Load((engine::AppPaths::StreamingAssetsPath() / relative).string());
    } catch (const std::exception& error) {
        engine::LogWarning("GameSetupViewModel: no intro audio '" + relative + "': " + error.what());
        return nullptr;
    }
}

}  // namespace

// The stage machine starts before the owner can set the boxes, the container or the countdown
// clip. Stages passed here cannot be observed as changes, since nobody can subscribe until
// construction ends.
GameSetupViewModel::GameSetupViewModel(Config config, std::shared_ptr<ActivityBase> activity,
                                       Lumo::CvDetectionManager* cvDetectionManager)
    : activity(std::move(activity)), cvDetectionManager(cvDetectionManager), config(std::move(config)) {
    // A close tap stops pose input but leaves the stage as it is. Once the token is cancelled this
    // subscription ends, and a later tap no longer removes the handler.
    closeSubscription_ = onTapCloseButton.Subscribe([this](const std::monostate&) { RemovePoseHandler(); },
                                                    cancellationSource.Token());
    TransitionToCustomSecondarySetupPreStepStage().Forget("GameSetupViewModel");
}

// The flag is cleared first so that a routine resumed later sees it through its own copy of the
// pointer. The pose handler captures this object and must not outlive it.
GameSetupViewModel::~GameSetupViewModel() {
    *alive_ = false;
    RemovePoseHandler();
    closeSubscription_.Dispose();
}

// Zero stands for a container that is not bound; the pose handler drops frames in that state.
float GameSetupViewModel::ContainerHeight() const {
    engine::ui::RectTransform* container = containerRect.get();
    return container ? container->rect().height : 0.0f;
}

// Stage machine.

engine::Task<bool> GameSetupViewModel::RunCustomStep(const CustomSetupStep& step) {
    // A step left unset counts as finished, so games can fill in just the steps they need.
    if (!step) co_return true;
    // The local copy keeps the flag readable after the await, when the model and its members may
    // be gone.
    std::shared_ptr<bool> alive = alive_;
    // Cancellation arrives as a boolean, while any other exception passes through and ends the
    // whole chain of awaiting transitions. Both leave the setup in the stage of the step.
    const bool cancelled = co_await engine::SuppressCancellationThrow(step());
    co_return *alive && !cancelled;
}

engine::Task<void> GameSetupViewModel::TransitionToCustomSecondarySetupPreStepStage() {
    if (setupStage.Value() != SetupStage::Initializing) co_return;
    // The stage is written before the step runs, so observers see it while the step is pending,
    // and a halted setup shows which step stopped it.
    setupStage = SetupStage::CustomSecondarySetupPreStep;
    if (config.customSetupSteps) {
        // Kept out of the condition: GCC 12 miscompiles co_await inside && expressions.
        const bool goOn = co_await RunCustomStep(config.customSetupSteps->secondarySetupPreStep);
        // False can also mean that the model is gone, so nothing of it may be touched after this
        // point.
        if (!goOn) co_return;
    }
    co_await TransitionToCustomMainSetupPreStepStage();
}

engine::Task<void> GameSetupViewModel::TransitionToCustomMainSetupPreStepStage() {
    if (setupStage.Value() != SetupStage::CustomSecondarySetupPreStep) co_return;
    setupStage = SetupStage::CustomMainSetupPreStep;
    if (config.customSetupSteps) {
        // Kept out of the condition: GCC 12 miscompiles co_await inside && expressions.
        const bool goOn = co_await RunCustomStep(config.customSetupSteps->mainSetupPreStep);
        if (!goOn) co_return;
    }
    TransitionToCalibratingStage();
}

// The pre-step chain ends here. From now on a pose frame that fills the boxes continues the setup,
// unless calibration is skipped and the next stage starts directly.
void GameSetupViewModel::TransitionToCalibratingStage() {
    if (setupStage.Value() != SetupStage::CustomMainSetupPreStep) return;
    setupStage = SetupStage::Calibrating;
    if (config.skipCalibratingStage) {
        TransitionToStablizingStage().Forget("GameSetupViewModel");
        return;
    }
    RegisterPoseHandler();
}

engine::Task<void> GameSetupViewModel::TransitionToStablizingStage() {
    if (setupStage.Value() != SetupStage::Calibrating) co_return;
    setupStage = SetupStage::Stablizing;
    // This can run inside the very handler it removes, when a pose frame has just filled the
    // boxes. It does nothing if calibration was skipped.
    RemovePoseHandler();
    if (!config.skipStablizingStage) {
        std::shared_ptr<bool> alive = alive_;
        // Dividing by a floating-point number keeps the fraction: 600 ms becomes 0.6 s, where
        // integer division would give 0.
        co_await engine::Delay(config.transitionFromStablizingDelayMs / 1000.0);
        if (!*alive) co_return;
    }
    co_await TransitionToCustomMainSetupPostStepStage();
}

engine::Task<void> GameSetupViewModel::TransitionToCustomMainSetupPostStepStage() {
    if (setupStage.Value() != SetupStage::Stablizing) co_return;
    setupStage = SetupStage::CustomMainSetupPostStep;
    if (config.customSetupSteps) {
        // Kept out of the condition: GCC 12 miscompiles co_await inside && expressions.
        const bool goOn = co_await RunCustomStep(config.customSetupSteps->mainSetupPostStep);
        if (!goOn) co_return;
    }
    co_await TransitionToCustomSecondarySetupPostStepStage();
}

engine::Task<void> GameSetupViewModel::TransitionToCustomSecondarySetupPostStepStage() {
    if (setupStage.Value() != SetupStage::CustomMainSetupPostStep) co_return;
    setupStage = SetupStage::CustomSecondarySetupPostStep;
    if (config.customSetupSteps) {
        // Kept out of the condition: GCC 12 miscompiles co_await inside && expressions.
        const bool goOn = co_await RunCustomStep(config.customSetupSteps->secondarySetupPostStep);
        if (!goOn) co_return;
    }
    co_await TransitionToDisplayRuleStage();
}

engine::Task<void> GameSetupViewModel::TransitionToDisplayRuleStage() {
    if (setupStage.Value() != SetupStage::CustomSecondarySetupPostStep) co_return;
    setupStage = SetupStage::DisplayRule;
    // The flag is read but not cleared here, because the countdown stage still needs it to choose
    // between staying silent and playing its own sound.
    if (activity && activity->shouldPlayIntroAudio) {
        if (std::shared_ptr<engine::AudioClip> clip = LoadIntroAudio(activity->introAudio)) playAudio.Publish(clip);
    }
    double seconds = config.transitionToCountdownStageDelayMs / 1000.0;
    // An intro animation replaces the configured delay altogether. If no duration function is set,
    // the delay becomes 0 seconds.
    if (activity && !activity->introPlayAnimation.empty()) {
        seconds = getAnimationTimeForGame ? getAnimationTimeForGame(*activity) : 0.0;
    }
    std::shared_ptr<bool> alive = alive_;
    co_await engine::Delay(seconds);
    if (!*alive) co_return;
    TransitionToCountDownStage();
}

void GameSetupViewModel::TransitionToCountDownStage() {
    if (setupStage.Value() != SetupStage::DisplayRule) return;
    setupStage = SetupStage::Countdown;
    if (activity && activity->shouldPlayIntroAudio) {
        // The definition is shared: later setups of this game in this run play the countdown sound.
        activity->shouldPlayIntroAudio = false;
    } else if (countdownAudio) {
        playAudio.Publish(countdownAudio);
    }
}

// Any earlier registration is removed first, so repeated calls leave a single handler. Without a
// manager nothing is registered, and calibration waits for frames handed to the handler directly.
void GameSetupViewModel::RegisterPoseHandler() {
    Lumo::CvDetectionManager* manager = cvDetectionManager.get();
    if (!manager) return;
    manager->capturePoseDetection.Remove(poseHandle_);
    poseHandle_ = manager->capturePoseDetection.Add(
        [this](std::shared_ptr<Lumo::PoseDetection> detection) { HandlePoseIfNeeded(detection); }, this);
}

// Stage change, close tap and destructor all come here in no fixed order, so a zero handle makes
// repeated calls harmless. The handle is cleared even if the manager no longer exists.
void GameSetupViewModel::RemovePoseHandler() {
    if (poseHandle_ == 0) return;
    if (Lumo::CvDetectionManager* manager = cvDetectionManager.get()) manager->capturePoseDetection.Remove(poseHandle_);
    poseHandle_ = 0;
}

// Pose handling.

void GameSetupViewModel::HandlePoseIfNeeded(const std::shared_ptr<Lumo::PoseDetection>& detection) {
    if (!detection) return;
    const SetupStage stage = setupStage.Value();
    if (stage != SetupStage::Calibrating && stage != SetupStage::Stablizing) return;
    const float containerHeight = ContainerHeight();
    // The scale below divides by this height. A frame dropped here leaves the counts and the hint
    // of the previous frame in place.
    if (containerHeight <= 0.0f) return;

    playersInRect.assign(boxes.size(), 0);
    placementHintKey.clear();
    // The flag is set even when a box lacks a layout, so the rectangles are computed once and the
    // error is not logged again for each frame.
    if (!isReadyForSetup) {
        ComputeScaledSetupRects(detection->frameSize);
        isReadyForSetup = true;
    }

    // Frame pixels per container unit: a 480 pixel frame in a 240 unit container gives 2.
    const float scale = detection->frameSize.y / containerHeight;
    // The number of boxes also limits the player slots examined; poses in higher slots are
    // ignored.
    for (size_t p = 0; p < boxes.size(); ++p) {
        const int32_t player = static_cast<int32_t>(p);
        std::shared_ptr<Lumo::PlayerPose> playerPose = detection->GetPlayerPose(player);
        std::shared_ptr<Lumo::Pose> pose = playerPose ? playerPose->pose : nullptr;
        if (!pose) {
            // A zero-sized entry tells observers that this slot has nobody to show.
            bodyInfo.Publish(BodyInfo{player, glm::vec2(0.0f), glm::vec2(0.0f), false});
            continue;
        }
        bool inABox = false;
        // The first box that accepts the player ends the search, so one player is counted at most
        // once. Boxes that fail earlier publish too: a player standing in box 1 yields a failed
        // entry for box 0, then a passed one.
        for (size_t i = 0; i < boxes.size(); ++i) {
            const GameSetupBox* box = boxes[i].get();
            if (!box) continue;
            // A box that got no rectangle never passes.
            if (i < scaledSetupRects.size() && CalibratePoseOnBox(*pose, *box, scaledSetupRects[i])) {
                ++playersInRect[i];
                ComputeTargetBodyRectInfo(*pose, detection->frameSize, *box, player, scale, true);
                inABox = true;
                break;
            }
            ComputeTargetBodyRectInfo(*pose, detection->frameSize, *box, player, scale, false);
        }
        const GameSetupBox* ownBox = boxes[p].get();
        if (!inABox && placementHintKey.empty() && ownBox && p < scaledSetupRects.size()) {
            placementHintKey = PlacementHintKey(*pose, *ownBox, scaledSetupRects[p]);
        }
    }

    // Only a count of exactly one fills a box, so two players sharing box 0 give {2, 0} and no
    // filled box. With no boxes at all, 0 equals 0 and the test holds.
    const auto filled = std::count(playersInRect.begin(), playersInRect.end(), 1);
    bool allFilled = static_cast<size_t>(filled) == boxes.size();
    if (PlatformUtils::isEditor && engine::Input::KeyDown(engine::KeyCode::T)) allFilled = true;
    // Frames are also handled during Stablizing, and these must not start the transition again.
    if (allFilled && setupStage.Value() == SetupStage::Calibrating) {
        TransitionToStablizingStage().Forget("GameSetupViewModel");
    }
}

void GameSetupViewModel::ComputeScaledSetupRects(glm::vec2 frameSize) {
    scaledSetupRects.clear();
    const float containerHeight = ContainerHeight();
    const float s = frameSize.y / containerHeight;
    // The container shows the frame scaled to its height from its left edge.
    const glm::vec2 containerSize(frameSize.x * containerHeight / frameSize.y, containerHeight);
    for (const engine::Ref<GameSetupBox>& boxRef : boxes) {
        const GameSetupBox* box = boxRef.get();
        const engine::ui::RectTransform* layout = box ? box->GetComponent<engine::ui::RectTransform>() : nullptr;
        if (!layout) {
            engine::LogError(kMissingBoxLayoutError);
            // Stopping here keeps rectangle i matched to box i; skipping just this box would shift
            // the later ones onto wrong indices.
            return;
        }
        const Rect local = LayoutInParent(*layout, containerSize);
        // A full-body box is cut at the top or bottom only as its flags ask. With scale 2 and a
        // layout height of 220, needing clear ground gives 440 pixels, otherwise the whole frame
        // height is used.
        if (box->useFullBody) {
            const float y = box->needHeadDetection ? s * local.y : 0.0f;
            const float height = box->needClearGround ? s * local.height : frameSize.y;
            scaledSetupRects.emplace_back(s * local.x, y, s * local.width, height);
        } else {
            scaledSetupRects.emplace_back(s * local.x, s * local.y, s * local.width, s * local.height);
        }
    }
}

std::vector<GameSetupViewModel::Rect> GameSetupViewModel::GetRequiredPosesForSetupBox(const Lumo::Pose& pose,
                                                                                      const GameSetupBox& box) const {
    const Lumo::RectRef noBox;
    auto handBox = [&](int index) { return pose.handBoxes ? (*pose.handBoxes)[static_cast<size_t>(index)] : noBox; };
    auto shoeBox = [&](int index) { return pose.shoeBoxes ? (*pose.shoeBoxes)[static_cast<size_t>(index)] : noBox; };
    auto nodeBox = [&](int index) {
        const std::shared_ptr<Lumo::PoseNode>& node = pose.nodes[static_cast<size_t>(index)];
        return node ? ComputeBoxForPoseNode(pose.pixelsPerInch, *node) : Rect();
    };

    std::vector<Rect> rects;
    // The order head, left hand, right hand, left shoe, right shoe must match the list in
    // PlacementHintKey, which pairs parts by index.
    if (box.useFullBody) {
        rects.push_back(ConvertRect2dToRect(pose.headBox));
        rects.push_back(ConvertRect2dToRect(handBox(Lumo::Pose::kLeftIndex)));
        rects.push_back(ConvertRect2dToRect(handBox(Lumo::Pose::kRightIndex)));
        rects.push_back(ConvertRect2dToRect(shoeBox(Lumo::Pose::kLeftIndex)));
        rects.push_back(ConvertRect2dToRect(shoeBox(Lumo::Pose::kRightIndex)));
        return rects;
    }
    using Option = GameSetupBox::PoseOption;
    for (Option option : box.requiredPoses) {
        switch (option) {
            case Option::RightHand: rects.push_back(ConvertRect2dToRect(handBox(Lumo::Pose::kRightIndex))); break;
            case Option::LeftHand: rects.push_back(ConvertRect2dToRect(handBox(Lumo::Pose::kLeftIndex))); break;
            case Option::RightShoe: rects.push_back(ConvertRect2dToRect(shoeBox(Lumo::Pose::kRightIndex))); break;
            case Option::LeftShoe: rects.push_back(ConvertRect2dToRect(shoeBox(Lumo::Pose::kLeftIndex))); break;
            case Option::Head: rects.push_back(ConvertRect2dToRect(pose.headBox)); break;
            case Option::RightKnee: rects.push_back(nodeBox(Lumo::Pose::kRightKneeNodeIndex)); break;
            case Option::LeftKnee: rects.push_back(nodeBox(Lumo::Pose::kLeftKneeNodeIndex)); break;
            case Option::RightAnkle: rects.push_back(nodeBox(Lumo::Pose::kRightAnkleNodeIndex)); break;
            case Option::LeftAnkle: rects.push_back(nodeBox(Lumo::Pose::kLeftAnkleNodeIndex)); break;
            // An unknown option still adds an entry, which keeps the indices aligned with the
            // options, and its zero area makes the pose fail.
            default: rects.push_back(Rect()); break;
        }
    }
    return rects;
}

bool GameSetupViewModel::CalibratePoseOnBox(const Lumo::Pose& pose, const GameSetupBox& box, const Rect& boxRect) const {
    for (const Rect& part : GetRequiredPosesForSetupBox(pose, box)) {
        const float area = Area(part);
        if (area == 0.0f) return false;
        // With a fraction of 1, a 20 x 20 hand needs 399.96 of its 400 square pixels inside. One
        // pixel out leaves 380, a tenth of a pixel leaves 398, and both fail.
        if (GetOverlapSize(boxRect, part) < area * config.goodPoseMinimalOverlapPercent * (1.0f - kOverlapTolerance)) {
            return false;
        }
    }
    if (box.useFullBody) {
        const Rect raw = ConvertRect2dToRect(pose.rawBox);
        // With a box bottom at 440 and a margin of 10, a body ending at 430 passes and one ending
        // at 431 fails.
        if (raw.y + raw.height > boxRect.y + boxRect.height - config.goodPoseMinimalBottomMargin) return false;
    }
    return true;
}

std::string GameSetupViewModel::PlacementHintKey(const Lumo::Pose& pose, const GameSetupBox& box, const Rect& boxRect) const {
    using Option = GameSetupBox::PoseOption;
    static constexpr Option kFullBodyParts[] = {Option::Head, Option::LeftHand, Option::RightHand, Option::LeftShoe, Option::RightShoe};
    std::vector<Option> options = box.useFullBody ? std::vector<Option>(std::begin(kFullBodyParts), std::end(kFullBodyParts))
                                                  : box.requiredPoses;
    const std::vector<Rect> parts = GetRequiredPosesForSetupBox(pose, box);
    // This is the same threshold as in CalibratePoseOnBox, and the two must change together, or a
    // hint could name a part that the box test accepts.
    for (size_t i = 0; i < parts.size() && i < options.size(); ++i) {
        const float area = Area(parts[i]);
        if (area != 0.0f &&
            GetOverlapSize(boxRect, parts[i]) >= area * config.goodPoseMinimalOverlapPercent * (1.0f - kOverlapTolerance)) {
            continue;
        }
        switch (options[i]) {
            case Option::Head: return "view_costume_setup_body_hint_head";
            case Option::LeftHand: return "view_costume_setup_body_hint_left_arm";
            case Option::RightHand: return "view_costume_setup_body_hint_right_arm";
            case Option::LeftShoe:
            case Option::LeftKnee:
            case Option::LeftAnkle: return "view_costume_setup_body_hint_left_leg";
            case Option::RightShoe:
            case Option::RightKnee:
            case Option::RightAnkle: return "view_costume_setup_body_hint_right_leg";
            default: return "view_costume_setup_body_hint_body";
        }
    }
    // Every part has passed by now, so a failure can come only from the bottom margin of a
    // full-body box.
    return CalibratePoseOnBox(pose, box, boxRect) ? std::string() : std::string("view_costume_setup_body_hint_body");
}

void GameSetupViewModel::ComputeTargetBodyRectInfo(const Lumo::Pose& pose, glm::vec2 frameSize, const GameSetupBox& box,
                                                   int32_t playerIndex, float scale, bool passed) {
    (void)frameSize;
    Rect body;
    if (box.useFullBody) {
        // Without an estimated box nothing is published, so observers receive no entry for this
        // player and box.
        if (!pose.estBox) return;
        body = ConvertRect2dToRect(pose.estBox);
    } else {
        std::vector<Rect> parts = GetRequiredPosesForSetupBox(pose, box);
        if (parts.empty()) return;
        float left = parts.front().x, top = parts.front().y;
        float right = parts.front().x + parts.front().width, bottom = parts.front().y + parts.front().height;
        for (const Rect& part : parts) {
            // A single undetected part suppresses the whole rectangle, since the zero rectangle
            // would stretch the bounds to the frame's corner.
            if (Area(part) == 0.0f) return;
            left = std::min(left, part.x);
            top = std::min(top, part.y);
            right = std::max(right, part.x + part.width);
            bottom = std::max(bottom, part.y + part.height);
        }
        body = Rect(left, top, right - left, bottom - top);
    }
    const glm::vec2 centre(body.x + body.width / 2.0f, body.y + body.height / 2.0f);
    const glm::vec2 size(body.width, body.height);
    const bool shownPassed = passed || setupStage.Value() == SetupStage::Stablizing;
    // Frame pixels become container units: an estimated box (90, 40, 140, 380) at scale 2 gives
    // centre (80, 115) and size (70, 190).
    bodyInfo.Publish(BodyInfo{playerIndex, centre / scale, size / scale, shownPassed});
}

// The square is centred on the node with a side of pixelsPerInch pixels: a node at (490, 300) with
// 8 gives (486, 296, 8, 8).
GameSetupViewModel::Rect GameSetupViewModel::ComputeBoxForPoseNode(double pixelsPerInch, const Lumo::PoseNode& node) {
    if (pixelsPerInch == 0.0 || !node.isDetected) return Rect();
    const double side = pixelsPerInch;
    return Rect(static_cast<float>(node.x - side / 2.0), static_cast<float>(node.y - side / 2.0), static_cast<float>(side),
                static_cast<float>(side));
}

float GameSetupViewModel::GetOverlapSize(const Rect& a, const Rect& b) {
    const float left = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    // Edges that merely touch count as no overlap. Without this test, two negative extents would
    // multiply to a positive area.
    if (right <= left || bottom <= top) return 0.0f;
    return (right - left) * (bottom - top);
}

GameSetupViewModel::Rect GameSetupViewModel::ConvertRect2dToRect(const Lumo::RectRef& rect) {
    if (!rect) return Rect();
    return Rect(static_cast<float>(rect->x), static_cast<float>(rect->y), static_cast<float>(rect->width),
                static_cast<float>(rect->height));
}

}  // namespace Fizzmoor::Common
