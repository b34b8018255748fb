#pragma once

#include "bodytracking/pose/MlProcessorUtils.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "engine/async/Task.h"
#include "foundation/storage/PoseDetectionTestResult.h"

#include <functional>
#include <opencv2/core/mat.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Lumo {

class TrovaPoseDetectorBase;

// How fast this device runs the pose networks: every model this build can run is timed, per
// processor, on a bundled photograph of two people (kTestPicture), and the timings become frames
// per second. Each timed run is the whole step on a frame where the players first appear: for the
// top-down models the person detector and the body-landmark network. The adjustment
// picks the best model and processor, stores that choice in the preferences and makes it the
// configuration's default; GetPoseDetectionSpeedLevel turns the stored choice into a speed level.
// Models: the bottom-up networks whose files are present, in reverse list order (lightest
// first), then the top-down landmark models, lightest first, with the person detector, named
// "top-down:<model>". Below 5 fps a processor's remaining, heavier models are skipped.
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
    // Under the streaming-assets folder.
    static constexpr const char* kTestPicture = "benchmark/two-people.png";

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
    // The test picture, whole and as large as fits, centred on black, as an RGBA frame of `size`.
    // Throws when the picture cannot be read.
    static std::shared_ptr<cv::Mat> TestFrame(cv::Size size);
    // One run on the test frame of the detector's input size; the tracking it carried is forgotten first.
    static engine::Task<double> TimeNeededForPoseDetectionInMs(std::shared_ptr<TrovaPoseDetectorBase> detector);
    static engine::Task<double> TimeNeededForPoseDetectionInMs(std::shared_ptr<TrovaPoseDetectorBase> detector,
                                                               std::shared_ptr<cv::Mat> frame);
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
