#pragma once

#include "bodytracking/pose/MlProcessorUtils.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "engine/async/Task.h"
#include "foundation/storage/PoseDetectionTestResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumo {

class TrovaPoseDetectorBase;

// How fast this device runs the pose networks: every model this build can run is timed on a
// black test image, per processor, and the timings become frames per second. The adjustment
// picks the best model and processor, stores that choice in the preferences and makes it the
// configuration's default; GetPoseDetectionSpeedLevel turns the stored choice into a speed level.
// Models: the bottom-up networks whose files are present, in reverse list order, then the
// top-down landmark models (heaviest first) with the person detector, named "top-down:<model>".
// A model whose runner cannot be made gets a row of 0 fps and takes no part in the choice; the
// processor's other models still run. Runs one model after another on a worker thread;
// completes on the main thread.
class DeviceSpeedChecker {
public:
    using PoseDetectionTestResult = Lumo::PoseDetectionTestResult;
    enum class PoseDetectionSpeedLevel { Unknown = 0, Pass = 1, Warn = 2, Block = 3 };

    static constexpr int numberOfRunForPoseDetectionCheck = 6;
    static constexpr double droppingUnstableSampleThreshold = 5;  // ms
    static constexpr double preferredFPS = 30;
    static constexpr double minFPS = 5;
    static constexpr double detectionTimeoutSeconds = 2;
    static constexpr const char* kTopDownPrefix = "top-down:";

    std::shared_ptr<PoseDetectionConfig> poseDetectionConfig;
    // Reports each finished model: (results so far, models planned).
    std::function<void(const std::vector<PoseDetectionTestResult>&, int)> onProgress;

    explicit DeviceSpeedChecker(std::shared_ptr<PoseDetectionConfig> poseDetectionConfig);

    static PoseDetectionSpeedLevel GetPoseDetectionSpeedLevel();
    static PoseDetectionSpeedLevel SpeedLevelFor(const std::optional<PoseDetectionTestResult>& stored);
    static std::string SpeedLevelName(PoseDetectionSpeedLevel level);

    // The models timed per processor, in measuring order.
    static std::vector<std::string> ModelsToMeasure();
    static std::vector<ProcessorType> ProcessorsToMeasure() { return {ProcessorType::GPU, ProcessorType::NNAPI}; }

    engine::Task<std::vector<PoseDetectionTestResult>> GetAllAverageFPSForPoseDetection();
    engine::Task<double> AverageTimeNeededForPoseDetectionMs(std::string modelName, ProcessorType processorType,
                                                             int numberOfRun);
    static engine::Task<double> TimeNeededForPoseDetectionInMs(std::shared_ptr<TrovaPoseDetectorBase> detector);
    engine::Task<void> RunPoseDetectionConfigAdjustment();

    // Samples kept by the neighbour pairing (a sample within 5 ms of its successor), and their
    // mean, or 2000 ms when none is kept.
    static std::vector<double> KeptSamples(const std::vector<double>& samples);
    static double AverageOfStableSamples(const std::vector<double>& samples);
    struct Choice {
        std::optional<PoseDetectionTestResult> preferred;
        PoseDetectionTestResult selected;
    };
    // The processor group whose slowest result is fastest, then its slowest model at 30 fps or
    // more, else its fastest. Throws on an empty list.
    static Choice Choose(const std::vector<PoseDetectionTestResult>& results);
    // "[GPU] top-down:pose_landmark_full - 41fps" lines.
    static std::string ResultTable(const std::vector<PoseDetectionTestResult>& results);
};

}  // namespace Lumo
