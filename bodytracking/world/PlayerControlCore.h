#pragma once

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/reactive/Subscription.h"

namespace engine::ui {
class RectTransform;
}

namespace Lumo {

class CvDetectionManager;
class Pose;
class PoseDetection;

// Base of the controls that turn a tracked body into a game object: for each pose detection the
// control places itself; it turns on at the first placed frame while visible, and off once no
// frame has placed it for turnOffTimeThreshold seconds of the fixed-step clock (checked when
// detections arrive). Positions are mapped onto videoFrameRect. Main thread.
class PlayerControlCore : public engine::Component {
public:
    CvDetectionManager* cvDetectionManager = nullptr;
    engine::ui::RectTransform* videoFrameRect = nullptr;
    int32_t playerIndex = 0;
    float turnOffTimeThreshold = 0.2f;
    bool isOn = false;
    float lastValidTime = 0;
    bool visible = true;

    void OnCreated() override;
    void OnDestroyed() override;
    // True when the control placed itself for this detection.
    virtual bool UpdateOnPoseDetection(const PoseDetection& poseDetection) = 0;
    virtual void TurnOn();
    virtual void TurnOff();

    void SetCvDetectionManager(CvDetectionManager* manager);
    // An invisible control keeps moving but is not turned on.
    void SetVisible(bool value) { visible = value; }
    void HandlePoseDetection(const PoseDetection& poseDetection);

protected:
    // The pose of `slot` when the detection can place a control: a usable frame size, a mapping
    // rectangle, the pose and (when asked) a scale above 0. Bad input is warned about once per run.
    const Pose* PlaceablePose(const PoseDetection& poseDetection, int32_t slot, bool requireScale);
    glm::vec3 ToWorld(glm::vec2 pixel, glm::vec2 frameSize) const;
    void WarnOnce(const std::string& message);

private:
    void Subscribe();

    engine::Subscription subscription_;
    bool warned_ = false;
};

}  // namespace Lumo
