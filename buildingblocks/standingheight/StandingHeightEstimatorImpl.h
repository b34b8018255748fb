#pragma once

#include "buildingblocks/standingheight/IStandingHeightEstimator.h"

#include "bodytracking/records/PoseDetection.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Subscription.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {
class GameObject;
namespace ui {
class RectTransform;
}
}  // namespace engine

namespace Fizzmoor::Common {

class ARGameCore;
class PartyGameCore;

// Estimates the world rectangle of one player's standing body from a stream of poses: each usable
// pose (nose and a foot seen, body top in the upper half of the frame) becomes a sample of ground
// line, body height and scale in a uniform random reservoir of 50, and the rectangle comes from
// percentiles of the lower half of the samples by ground line, never shorter than 1.75 m (0.8 m in
// knee mode). Scene component; main thread, in the game core's pose callback.
class StandingHeightEstimatorImpl : public engine::Component, public IStandingHeightEstimator {
public:
    static constexpr const char* kNoCoreError =
        "No ARGameCore or PartyGameCore found, StandingHeightEstimatorImpl will not be able to get poses";
    static constexpr const char* kDrawStandingRect = "DrawStandingRect";
    static constexpr float standingPoseMinTop = 0.5f;
    static constexpr float standingPoseMinPhyHeight = 1.75f;
    static constexpr float standingPoseMinPhyHeightKneesOnly = 0.8f;
    static constexpr float groundPlaneHeight = 0.02f;
    static constexpr float ankleToGroundDisInInch = 5.0f;
    static constexpr float defaultWidthToHeightAspectRatio = 0.6f;

    // One sample, in process-frame pixels measured up from the frame's bottom edge.
    struct StandingMetric {
        float bottom = 0.0f;
        float height = 0.0f;
        float pixelsPerMeter = 0.0f;
        bool operator==(const StandingMetric&) const = default;
        // "bottom: {0}\theight:{1}\tpixelsPerMeter:{2}"
        std::string ToString() const;
    };

    // A uniform random sample of at most `size` of the items offered: once full, the n-th item
    // replaces a random kept one with probability size / n.
    template <class T>
    class ReservoirRandomSample {
    public:
        static constexpr const char* kRemoveError = "ReservoirRandomSample does not support removing specific elements";

        explicit ReservoirRandomSample(int sizeIn) : size(sizeIn) { samples.reserve(static_cast<size_t>(std::max(0, sizeIn))); }

        int size;
        int total = 0;
        std::vector<T> samples;

        std::span<const T> GetSamples() const { return samples; }
        int Count() const { return static_cast<int>(samples.size()); }
        bool IsReadOnly() const { return true; }
        void Add(const T& item) {
            ++total;
            if (static_cast<int>(samples.size()) < size) {
                samples.push_back(item);
                return;
            }
            const int j = engine::Random::Range(0, total);
            if (j < size) samples[static_cast<size_t>(j)] = item;
        }
        // Empties the kept items; `total` stays.
        void Clear() { samples.clear(); }
        bool Contains(const T& item) const { return std::find(samples.begin(), samples.end(), item) != samples.end(); }
        // Copies the kept items into `array` from `arrayIndex`, as many as fit.
        void CopyTo(std::span<T> array, int arrayIndex) const {
            for (size_t i = 0; i < samples.size() && static_cast<size_t>(arrayIndex) + i < array.size(); ++i) {
                array[static_cast<size_t>(arrayIndex) + i] = samples[i];
            }
        }
        bool Remove(const T&) {
            engine::LogError(kRemoveError);
            return false;
        }
        auto begin() const { return samples.begin(); }
        auto end() const { return samples.end(); }
    };

    StandingHeightEstimatorImpl();
    ~StandingHeightEstimatorImpl() override;

    std::shared_ptr<engine::Prefab> groundPlaneTemplate;
    std::shared_ptr<engine::Prefab> standingRectTemplate;
    bool drawGroundAndStandingBox = false;
    bool useKneeInsteadOfAnkle = false;
    int minimumSamplesForEstimate = 1;
    engine::Ref<ARGameCore> gameCore;
    engine::Ref<PartyGameCore> partyGameCore;
    engine::Ref<engine::ui::RectTransform> videoFrameTransform;
    ReservoirRandomSample<StandingMetric> standingMetrics{50};
    engine::Ref<engine::GameObject> groundPlaneInstance;
    engine::Ref<engine::GameObject> standingRectInstance;
    glm::vec2 frameSize{0.0f};
    bool calculatedFirstStandingHeight = false;

    std::function<void(int)>& didCalculateStandingHeight() override { return didCalculateStandingHeight_; }
    int poseIndex() const override { return poseIndex_; }
    void SetPoseIndex(int index) override { poseIndex_ = index; }
    std::optional<cv::Rect2f> GetPlayerStandingRect(float widthToHeightAspectRatio) override;

    // One pose frame: samples the pose of `poseIndex` when usable.
    void HandlePoseDetection(const Lumo::PoseDetection& detection);
    // Debug drawing of the ground line and the box, invoked every second when switched on.
    void DrawStandingRect();

    void OnStarted() override;
    void OnDestroyed() override;

private:
    std::function<void(int)> didCalculateStandingHeight_;
    int poseIndex_ = 0;
    engine::Subscription poseSubscription_;
};

}  // namespace Fizzmoor::Common
