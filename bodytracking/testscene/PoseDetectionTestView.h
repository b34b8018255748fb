#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <opencv2/core/mat.hpp>

#include "bodytracking/detection/RuntimeStatusBar.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

namespace engine {
class Texture;
namespace ui {
class RawImage;
class Text;
}  // namespace ui
}  // namespace engine

namespace Lumo {

class CvDetectionManager;
class PoseDetection;
class SetupDetector;

// The test scene's picture and status line. The detection manager shows camera and video
// frames (with its debug frame) itself; on the mock-detector path, which has no frames, this
// draws each announced detection on a dark frame of the detection's frame size and shows it on
// the same image, with the placement check's safe area and issues. The status line (detections
// per second, players tracked, player one's placement, pipeline timings) is rewritten every
// `statusInterval` seconds of real time. In internal builds it makes sure the runtime status bar
// exists and shows it. Main thread.
class PoseDetectionTestView : public engine::Component {
public:
    static constexpr const char* kMockFrameName = "PoseDetectionTestView mock frame";

    CvDetectionManager* detectionManager = nullptr;
    engine::ui::RawImage* outputImage = nullptr;
    engine::ui::Text* statusText = nullptr;
    // Player one's placement check; optional.
    SetupDetector* setupDetector = nullptr;
    double statusInterval = 1.0;
    // The status line also goes to the log when the number of players changes, and every this many
    // rewrites (headless runs have no screen to read it from).
    int statusLogEvery = 10;

    // Null until the first mock detection is drawn.
    const std::shared_ptr<engine::Texture>& mockFrame() const { return mockFrame_; }
    // Slots holding a pose in the latest detection; 0 before the first.
    int playersTracked() const { return playersTracked_; }
    // Detections counted over the last full status interval.
    double detectionsPerSecond() const { return detectionsPerSecond_; }
    std::string StatusText() const;

    void OnCreated() override;
    void OnStarted() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void OnCapturePoseDetection(const std::shared_ptr<PoseDetection>& detection);
    void DrawMockDetection(const PoseDetection& detection);
    void ShowMockFrame();

    engine::Ref<CvDetectionManager> subscribedManager_;
    engine::EventHandle handle_ = 0;
    std::shared_ptr<engine::Texture> mockFrame_;
    cv::Mat mockPixels_;  // drawing buffer, reused while the frame size stays
    bool frameSizeWarned_ = false;
    int playersTracked_ = 0;
    double detectionsPerSecond_ = 0;
    std::int32_t detectionsInInterval_ = 0;
    double intervalStart_ = 0;
    int rewrites_ = 0;
    int loggedPlayers_ = -1;
};

}  // namespace Lumo
