/*
 * Measures how fast pose detection models run on this device and picks one to use. Models are run
 * processor by processor on a fixed test picture; the kept run times become an average, the
 * average a frame rate, and the rates a table from which one row is chosen. That row is stored in
 * the player preferences, where the speed level is later read from, and is applied to the
 * configuration if there is one. Top-down models carry a prefix in their names throughout, which
 * is stripped only where a detector or the configuration needs the bare name.
 */
#include "bodytracking/benchmark/DeviceSpeedChecker.h"

#include "bodytracking/detection/PoseDetectionEngine.h"
#include "bodytracking/pose/PoseUtils.h"
#include "bodytracking/pose/TrovaPoseDetectorBase.h"
#include "bodytracking/records/BasicUtils.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Cancellation.h"
#include "engine/render/ImageCodec.h"
#include "engine/storage/AppPaths.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <numeric>
#include <stdexcept>

namespace Lumo {
namespace {

// Stands in for the average when no usable time was measured. It gives 1000 / 2000 = 0.5 fps,
// which is above zero, so such a row still takes part in the choice, unlike that of a model
// without a runner.
constexpr double kFailedAverageMs = 2000;

// A model whose runner cannot be made (file missing or refused): reported in its row, and the
// processor's other models still run.
struct RunnerUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string DeviceSpeedCheckerProcessorLabel(ProcessorType type) {
    const auto name = MlProcessorUtils::ProcessorTypeString(type);
    return name ? *name : "Unknown";
}

ProcessorType ProcessorOf(const PoseDetectionTestResult& result) { return static_cast<ProcessorType>(result.processorType); }

// Rethrows to get at the message, since an exception_ptr cannot be read directly. The pointer must
// not be null.
std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

DeviceSpeedChecker::DeviceSpeedChecker(std::shared_ptr<PoseDetectionConfig> config) : poseDetectionConfig(std::move(config)) {}

// Both limits are inclusive upwards: a rate equal to preferredFPS passes, and one equal to minFPS
// is not blocked. The lower limit has to be tested first, or a blocked rate would come out as
// Warn.
DeviceSpeedChecker::PoseDetectionSpeedLevel DeviceSpeedChecker::SpeedLevelFor(
    const std::optional<PoseDetectionTestResult>& stored) {
    if (!stored) return PoseDetectionSpeedLevel::Unknown;
    if (stored->averageFPS < minFPS) return PoseDetectionSpeedLevel::Block;
    if (stored->averageFPS < preferredFPS) return PoseDetectionSpeedLevel::Warn;
    return PoseDetectionSpeedLevel::Pass;
}

// Measures nothing: it judges the row stored by the last completed speed test, and is Unknown
// before there is one.
DeviceSpeedChecker::PoseDetectionSpeedLevel DeviceSpeedChecker::GetPoseDetectionSpeedLevel() {
    return SpeedLevelFor(PlayerPrefsStore::poseDetectionTestResultToSelect());
}

std::string DeviceSpeedChecker::SpeedLevelName(PoseDetectionSpeedLevel level) {
    switch (level) {
    case PoseDetectionSpeedLevel::Pass: return "Pass";
    case PoseDetectionSpeedLevel::Warn: return "Warn";
    case PoseDetectionSpeedLevel::Block: return "Block";
    case PoseDetectionSpeedLevel::Unknown: break;
    }
    return "Unknown";
}

// The order matters, because the measuring loop stops at the first model that is too slow for a
// processor. Names that would run top-down are left out of the first part, as those models are
// measured under their prefixed names in the second.
std::vector<std::string> DeviceSpeedChecker::ModelsToMeasure() {
    std::vector<std::string> models;
    const cv::Size2d inputSize(256, 144);
    PoseDetectionConfig bottomUp;
    bottomUp.poseBackend = PoseBackend::Auto;
    for (auto name = PoseDetectionConfig::poseModelNames.rbegin(); name != PoseDetectionConfig::poseModelNames.rend(); ++name)
        if (!PoseDetectionEngine::ShouldUseTopDown(bottomUp, *name, inputSize, ProcessorType::GPU)) models.push_back(*name);
    // Lightest first, like the bottom-up list reversed: once one is too slow the heavier ones are skipped.
    for (const std::string& name : PoseDetectionConfig::topDownLandmarkModelNames) models.push_back(kTopDownPrefix + name);
    return models;
}

// Keeps a sample only if the one after it is close, so the last is never kept. With a threshold of
// 5, the samples 30, 31, 50, 51 keep 30 and 50: 31 is dropped for the jump of 19 after it.
std::vector<double> DeviceSpeedChecker::KeptSamples(const std::vector<double>& samples) {
    std::vector<double> kept;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < samples.size(); ++i)
        if (std::abs(samples[i] - samples[i + 1]) <= droppingUnstableSampleThreshold) kept.push_back(samples[i]);
    return kept;
}

double DeviceSpeedChecker::AverageOfStableSamples(const std::vector<double>& samples) {
    const std::vector<double> kept = KeptSamples(samples);
    // Reached with fewer than two samples or when each sample jumps to the next; it also avoids
    // dividing by zero.
    if (kept.empty()) return kFailedAverageMs;
    return std::accumulate(kept.begin(), kept.end(), 0.0) / static_cast<double>(kept.size());
}

// Picks the processor first, then the model. With preferredFPS at 30, processor A at 20, 35 and 60
// fps and B at 10 and 50: the slowest rows are 20 and 10, so A wins, and its 35 is preferred as
// the slowest rate that is fast enough. If none reached 30, the fastest row of A would be selected
// and preferred would stay empty.
DeviceSpeedChecker::Choice DeviceSpeedChecker::Choose(const std::vector<PoseDetectionTestResult>& results) {
    // Rows of models that could not run (0 fps) take no part.
    std::vector<PoseDetectionTestResult> sorted;
    std::copy_if(results.begin(), results.end(), std::back_inserter(sorted), [](const auto& r) { return r.averageFPS > 0; });
    if (sorted.empty()) throw std::runtime_error("the speed test has no result to choose from");
    // Stable, so rows of equal rate keep the order in which they were measured.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.averageFPS < b.averageFPS; });
    // Groups by processor in the order they are first met in the sorted sequence.
    std::vector<std::pair<int32_t, std::vector<PoseDetectionTestResult>>> groups;
    for (const auto& result : sorted) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == result.processorType; });
        if (group == groups.end()) {
            groups.push_back({result.processorType, {}});
            // push_back may move the storage, so the iterator is taken anew before it is used.
            group = groups.end() - 1;
        }
        // Rows arrive in ascending order, so the front of each group is its slowest row and the
        // back its fastest. The two selections below depend on this.
        group->second.push_back(result);
    }
    const auto best = std::max_element(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.second.front().averageFPS < b.second.front().averageFPS;  // first of equals stays
    });
    const auto& chosen = best->second;
    Choice choice;
    const auto preferred = std::find_if(chosen.begin(), chosen.end(), [](const auto& r) { return r.averageFPS >= preferredFPS; });
    if (preferred != chosen.end()) choice.preferred = *preferred;
    choice.selected = choice.preferred ? *choice.preferred : chosen.back();
    return choice;
}

// Rates are cut, not rounded: 29.9 is shown as 29fps.
std::string DeviceSpeedChecker::ResultTable(const std::vector<PoseDetectionTestResult>& results) {
    std::string table;
    for (const auto& result : results) {
        if (!table.empty()) table += "\n";
        table += fmt::format("[{0}] {1} - {2}fps", DeviceSpeedCheckerProcessorLabel(ProcessorOf(result)), result.modelName,
                             static_cast<int64_t>(result.averageFPS));
    }
    return table;
}

std::shared_ptr<cv::Mat> DeviceSpeedChecker::TestFrame(cv::Size size) {
    if (size.width <= 0 || size.height <= 0) throw std::invalid_argument("the test frame needs a positive size");
    std::filesystem::path path;
    try {
        path = engine::AppPaths::StreamingAssetsPath() / kTestPicture;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("no test picture: ") + e.what());
    }
    const engine::Image picture = engine::ImageCodec::DecodeFile(path.string());  // throws naming the cause
    // Wraps the decoded pixels without copying, so picture has to outlive this matrix. The
    // const_cast is needed by the constructor; the pixels are only read.
    const cv::Mat rgba(picture.height, picture.width, CV_8UC4, const_cast<std::uint8_t*>(picture.pixels.data()));
    // The whole picture, as large as fits, centred on black.
    const double scale = std::min(static_cast<double>(size.width) / picture.width, static_cast<double>(size.height) / picture.height);
    // A very flat picture could round to a height of 0, which resize refuses: 1000 x 1 into 256 x
    // 144 has scale 0.256, and 0.256 rounds to 0. At least one pixel is kept.
    const cv::Size fitted(std::max(1, static_cast<int>(std::lround(picture.width * scale))),
                          std::max(1, static_cast<int>(std::lround(picture.height * scale))));
    auto frame = std::make_shared<cv::Mat>(size, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    // A view into the frame, not a copy. It already has the size and type that resize writes, so
    // the pixels land in the frame itself. A 512 x 512 picture in 256 x 144 becomes 144 x 144,
    // starting at x = (256 - 144) / 2 = 56.
    cv::Mat target = (*frame)(cv::Rect((size.width - fitted.width) / 2, (size.height - fitted.height) / 2, fitted.width, fitted.height));
    cv::resize(rgba, target, fitted, 0, 0, cv::INTER_AREA);
    return frame;
}

engine::Task<double> DeviceSpeedChecker::TimeNeededForPoseDetectionInMs(std::shared_ptr<TrovaPoseDetectorBase> detector) {
    const cv::Size2d input = detector->GetMlInputSize();
    co_return co_await TimeNeededForPoseDetectionInMs(
        detector, TestFrame(cv::Size(static_cast<int>(input.width), static_cast<int>(input.height))));
}

engine::Task<double> DeviceSpeedChecker::TimeNeededForPoseDetectionInMs(std::shared_ptr<TrovaPoseDetectorBase> detector,
                                                                        std::shared_ptr<cv::Mat> frame) {
    co_await engine::SwitchToThreadPool();
    // Each run finds the people anew: person detection and the landmark runs, every network of
    // the model on every run.
    detector->ResetTracking();
    // Read after the switch to the pool, and the end is read before the switch back, so waiting
    // for a thread is not part of the result.
    const double start = BasicUtils::NowMs();
    co_await PoseUtils::PoseDetectionInRoi(frame, detector, false);
    const double elapsed = BasicUtils::NowMs() - start;
    co_await engine::SwitchToMainThread();
    co_return elapsed;
}

engine::Task<double> DeviceSpeedChecker::AverageTimeNeededForPoseDetectionMs(std::string modelName, ProcessorType processorType,
                                                                             int numberOfRun) {
    co_await engine::SwitchToMainThread();
    const bool topDown = modelName.rfind(kTopDownPrefix, 0) == 0;
    PoseDetectorRequest request;
    request.inputSize = cv::Size2d(256, 144);
    request.processorType = processorType;
    // The factory gets the bare name, with the kind of model in a separate field.
    request.modelName = topDown ? modelName.substr(std::string(kTopDownPrefix).size()) : modelName;
    request.topDown = topDown;
    request.numOfPlayers = 1;
    std::shared_ptr<TrovaPoseDetectorBase> detector;
    try {
        detector = PoseDetectionEngine::poseDetectorFactory(request);
    } catch (const std::exception& e) {
        throw RunnerUnavailable(e.what());
    }
    // A factory may report failure by throwing or by returning null; both end as the same
    // exception, so the caller has one case to handle.
    if (!detector) throw RunnerUnavailable("no runner for " + modelName);
    std::shared_ptr<cv::Mat> frame;
    try {
        // Decoded once and shared by the runs, so reading the picture is not timed.
        frame = TestFrame(cv::Size(256, 144));
    } catch (const std::exception& e) {
        // Timing a frame without people would rank every model alike; no row is better than a wrong one.
        throw RunnerUnavailable(std::string("the test picture cannot be read: ") + e.what());
    }
    std::vector<double> samples;
    for (int run = 0; run < numberOfRun; ++run) {
        // Thrown errors and overlong runs are both gathered here, so they share one log line and
        // one way out.
        std::exception_ptr failure;
        double elapsed = 0;
        try {
            elapsed = co_await TimeNeededForPoseDetectionInMs(detector, frame);
        } catch (const engine::OperationCanceledException&) {
            throw;  // the engine is shutting down: no further run
        } catch (...) {
            failure = std::current_exception();
        }
        // A run past the limit counts as failed; it has finished by now (runs never overlap).
        if (!failure && elapsed > detectionTimeoutSeconds * 1000)
            failure = std::make_exception_ptr(std::runtime_error(fmt::format("took {:.0f} ms", elapsed)));
        if (failure) {
            Logger::Log(fmt::format("[Pose Detection Test] Fail to run test on {0}] {1}: {2}", DeviceSpeedCheckerProcessorLabel(processorType),
                                    modelName, ErrorText(failure)));
            // A failed run leaves no gap in the samples: the runs before and after it become
            // neighbours when stability is judged.
            continue;
        }
        samples.push_back(elapsed);
    }
    // A run that throws does not reach its own switch back to the main thread, so the switch is
    // made again here.
    co_await engine::SwitchToMainThread();
    co_return AverageOfStableSamples(samples);
}

engine::Task<std::vector<PoseDetectionTestResult>> DeviceSpeedChecker::GetAllAverageFPSForPoseDetection() {
    co_await engine::SwitchToThreadPool();
    const double start = BasicUtils::NowMs();
    const std::vector<std::string> models = ModelsToMeasure();
    // An upper bound for the progress display: a processor abandoned early leaves the results
    // shorter than this.
    const int planned = static_cast<int>(models.size() * ProcessorsToMeasure().size());
    std::vector<PoseDetectionTestResult> results;
    for (ProcessorType processor : ProcessorsToMeasure()) {
        for (const std::string& model : models) {
            const double modelStart = BasicUtils::NowMs();
            double average = kFailedAverageMs;
            bool unavailable = false;
            try {
                average = co_await AverageTimeNeededForPoseDetectionMs(model, processor, numberOfRunForPoseDetectionCheck);
                // The time since modelStart also covers making the detector and loading the
                // picture. The exception is caught below and turns the average into the failed
                // one.
                if (BasicUtils::NowMs() - modelStart > detectionTimeoutSeconds * 1000 * numberOfRunForPoseDetectionCheck)
                    throw std::runtime_error("the model's runs took longer than their limit");
            } catch (const engine::OperationCanceledException&) {
                // Has to come before the catch-all, which would otherwise record the cancellation
                // as a slow model and go on.
                throw;
            } catch (const RunnerUnavailable& e) {
                Logger::Log(fmt::format("[Pose Detection Test] Fail to run tests on {0}] {1}: {2}", DeviceSpeedCheckerProcessorLabel(processor),
                                        model, e.what()));
                // Leads to a row of 0 fps, which the choice ignores, and keeps the loop going to
                // the next model.
                unavailable = true;
            } catch (...) {
                Logger::Log(fmt::format("[Pose Detection Test] Fail to run tests on {0}] {1}: {2}", DeviceSpeedCheckerProcessorLabel(processor),
                                        model, ErrorText(std::current_exception())));
                average = kFailedAverageMs;
            }
            Logger::Log(fmt::format("[Pose Detection Test] Ran test on [{0}] {1} in {2}ms", DeviceSpeedCheckerProcessorLabel(processor), model,
                                    static_cast<int64_t>(BasicUtils::NowMs() - modelStart)));
            // A run below the clock's resolution must not give an infinite rate (it could not be stored).
            const double fps = unavailable ? 0.0 : 1000.0 / std::max(average, 1e-3);
            results.push_back({model, fps, static_cast<int32_t>(processor)});
            if (onProgress) {
                co_await engine::SwitchToMainThread();
                // Called after each row, with the rows so far, on the main thread.
                onProgress(results, planned);
            }
            if (!unavailable && fps < minFPS) {
                Logger::Log(fmt::format("[Pose Detection Test] Skip remaining model as avgFPS({0}) < minFPS({1})", fps, minFPS));
                // Leaves the inner loop only: the next processor starts again from the first
                // model. The slow row itself is already in the results. A missing runner says
                // nothing about speed and so does not stop the processor.
                break;
            }
        }
    }
    Logger::Log(fmt::format("[Pose Detection Test] Ran full test in {0}ms\nresults:\n{1}",
                            static_cast<int64_t>(BasicUtils::NowMs() - start), ResultTable(results)));
    co_await engine::SwitchToMainThread();
    co_return results;
}

engine::Task<void> DeviceSpeedChecker::RunPoseDetectionConfigAdjustment() {
    co_await engine::SwitchToMainThread();
    AnalyticsManager::shared().TrackPoseDetectionSpeedTestStart();
    const double start = BasicUtils::NowMs();
    std::vector<PoseDetectionTestResult> results = co_await GetAllAverageFPSForPoseDetection();
    const auto elapsed = static_cast<int64_t>(BasicUtils::NowMs() - start);
    const Choice choice = Choose(results);  // throws without results: nothing is stored
    Logger::Log(fmt::format("[Pose Detection Test] resultToSelect - model: {0}, processorType: {1}, fps: {2}",
                            choice.selected.modelName, DeviceSpeedCheckerProcessorLabel(ProcessorOf(choice.selected)),
                            static_cast<int64_t>(choice.selected.averageFPS)));
    co_await engine::SwitchToMainThread();
    // Stored before the configuration is looked at, so the choice is kept even when there is none
    // to adjust.
    PlayerPrefsStore::SetPoseDetectionTestResultToSelect(choice.selected);
    AnalyticsManager::shared().TrackPoseDetectionSpeedTestResults(results, choice.preferred, choice.selected, elapsed);
    if (!poseDetectionConfig) co_return;
    const bool topDown = choice.selected.modelName.rfind(kTopDownPrefix, 0) == 0;
    // The old name is taken from the same family as the chosen one and given the same prefix, so
    // that the comparison below is between like names.
    const std::string oldModel = topDown ? std::string(kTopDownPrefix) + poseDetectionConfig->CurrentTopDownLandmarkModelName()
                                         : poseDetectionConfig->CurrentPoseModelName();
    if (oldModel != choice.selected.modelName) {
        Logger::Log("[Pose Detection Test] Changing default model: " + oldModel + " -> " + choice.selected.modelName);
        AnalyticsManager::shared().TrackPoseDetectionModelUpdate(oldModel, choice.selected.modelName);
        if (topDown) poseDetectionConfig->SetTopDownLandmarkModel(choice.selected.modelName.substr(std::string(kTopDownPrefix).size()));
        else poseDetectionConfig->SetDefaultModel(choice.selected.modelName);
    }
    // The chosen back-end becomes the configuration's, rather than the choice by model files.
    poseDetectionConfig->poseBackend = topDown ? PoseBackend::TopDown : PoseBackend::BottomUp;
    const ProcessorType oldProcessor = poseDetectionConfig->CurrentProcessorType();
    // Set and tracked only on a real change, so analytics gets no update from a processor to
    // itself.
    if (oldProcessor != ProcessorOf(choice.selected)) {
        const std::string from = DeviceSpeedCheckerProcessorLabel(oldProcessor), to = DeviceSpeedCheckerProcessorLabel(ProcessorOf(choice.selected));
        Logger::Log("[Pose Detection Test] Changing default processorType: " + from + " -> " + to);
        AnalyticsManager::shared().TrackPoseDetectionProcessorUpdate(from, to);
        poseDetectionConfig->SetDefaultProcessorType(ProcessorOf(choice.selected));
    }
}

}  // namespace Lumo
