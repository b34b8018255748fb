#pragma once

#include "bodytracking/benchmark/DeviceSpeedChecker.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>

namespace engine {
class Scene;
namespace ui {
class Text;
}
}  // namespace engine

namespace Lumo {

// The device speed test screen: runs the benchmark's adjustment when it starts, shows which
// model runs and the table so far, then the stored choice and the speed level; the table and
// the choice also go to the log. Main thread.
class DeviceSpeedTestView : public engine::Component {
public:
    static constexpr const char* kSceneName = "DeviceSpeedTest";
    static constexpr const char* kFinishedLog = "DeviceSpeedTest: finished";

    engine::ui::Text* titleText = nullptr;
    engine::ui::Text* tableText = nullptr;
    std::shared_ptr<PoseDetectionConfig> poseDetectionConfig = std::make_shared<PoseDetectionConfig>();

    bool finished() const { return finished_; }

    void OnStarted() override;

    static void Register();
    static void Build(engine::Scene& scene);

private:
    engine::Task<void> Run();
    void ShowProgress(const std::vector<PoseDetectionTestResult>& results, int planned);

    // Shared with the run, which may outlive this view by the frames it takes to unwind.
    std::shared_ptr<DeviceSpeedChecker> checker_;
    engine::Task<void> run_;
    bool finished_ = false;
};

}  // namespace Lumo
