#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace engine {
class GameObject;
namespace ui {
class Canvas;
class Text;
}  // namespace ui
}  // namespace engine

namespace Lumo {

// The diagnostic line of internal builds, over everything: device model, screen size, render and
// processing rates, memory, the named timing metrics and the status strings that the pipeline
// writes (camera kind, pose model and processor, frame latency). One per process, kept across
// scene loads; a second one destroys itself. The toggle key shows and hides it; a double press
// also opens the details panel. With internal features off it never shows. The pipeline writes
// to the registered bar only (`instance`, may be none). Main thread.
class RuntimeStatusBar : public engine::Component {
public:
    struct Metric {
        double total = 0;
        std::int32_t count = 0;
        std::string unit;
    };

    static constexpr double megaBytes = 1048576.0;
    static constexpr const char* kObjectName = "RuntimeStatusBar";

    // The registered bar or none; callers check for none.
    static RuntimeStatusBar* instance;

    std::string gitShortHash;
    std::string poseDetectionStatus;
    // The pose engine has no runner (no input size for the frame, or no model it could load).
    bool poseModelUnusable = false;
    std::string cameraDeviceStatus;
    std::string expiryStatus;
    std::string pipelineStatus;
    // Camera-to-pose percentiles and dropped frames, written by the pose engine.
    std::string latencyStatus;
    std::string extraStatus;
    bool autoEnable = false;
    engine::KeyCode toggleKey = engine::KeyCode::F3;
    float doubleToggleTime = 0.5f;
    float updateInterval = 1.0f;
    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::Text> label;
    engine::Ref<engine::GameObject> details;

    std::string intervalStatus;
    bool intervalStatusUpdateEnabled = false;
    std::int32_t intervalStatusUpdateCount = 0;
    double intervalStatusLastUpdate = 0;
    double now = 0;
    std::int32_t renderCount = 0;
    std::int32_t detectionCount = 0;
    std::map<std::string, Metric> metrics;
    double lastToggleTime = -std::numeric_limits<double>::infinity();

    // Counts one processed frame.
    void IncrementDetection() { ++detectionCount; }
    void AddMetricSample(const std::string& key, double value, const std::string& unit);
    // Moves `debugDetails` under the details panel, keeping its local placement.
    void AddDetails(engine::GameObject& debugDetails);
    void SetStatusUpdateEnabled(bool isEnabled);
    // Shows the details panel when hidden, hides it when shown; a tap on the bar calls it.
    void OnBarTap();

    // The interval status for `elapsed` seconds of counts and metrics.
    std::string BuildIntervalStatus(double elapsed) const;
    // What the label shows.
    std::string LabelText() const;

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // A bar along the screen's bottom edge with its details panel above, on its own canvas.
    static engine::Prefab Template();
    // The registered bar, made from Template when there is none; nullptr with internal features off.
    static RuntimeStatusBar* EnsureExists();

private:
    void RestartInterval();
    bool registered_ = false;
};

}  // namespace Lumo
