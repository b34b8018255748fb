/*
 * Filters each detection into an energy and a running charge, then lets the frame update expire
 * the energy and refresh the displays. HandleDetection writes energy, totalEnergy and
 * lastDetectionTime; OnFrame reads the time and can clear the energy, but leaves the charge alone.
 * The displays are polled at an interval, while listeners hear of the charge with each accepted
 * result.
 */
#include "minigames/common/CrazyMotionAdapter.h"

#include "bodytracking/motion/CrazyMotionDetector.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::Common {

void CrazyMotionAdapter::OnStarted() {
    if (!crazyMotionDetector) return;
    subscription_ = crazyMotionDetector->captureDetection.Subscribe(
        [this](const Lumo::CrazyMotionDetection& detection) { HandleDetection(detection); });
    subscription_.AddTo(destroyCancellationToken());
}

void CrazyMotionAdapter::HandleDetection(const Lumo::CrazyMotionDetection& detection) {
    if (stopped) return;
    // A NaN result counts as no motion.
    const float measured = std::isfinite(detection.curEnergy) ? detection.curEnergy : 0.0f;
    // A result under the threshold still refreshes lastDetectionTime and raises the event. With
    // the default limits, a result of 12 sets energy to 12 but adds only 10 to the charge.
    const float e = measured >= minimumThreshold ? measured : 0.0f;
    energy = e;
    totalEnergy = std::clamp(totalEnergy + std::clamp(e, 0.0f, maxInstantaneousEnergy), 0.0f, maximumTotalEnergy);
    onTotalPowerPercentUpdated.Invoke(maximumTotalEnergy > 0.0f ? totalEnergy / maximumTotalEnergy : 0.0f);
    lastDetectionTime = engine::Time::time();
}

void CrazyMotionAdapter::OnFrame() {
    const double now = engine::Time::time();
    if (now - lastDetectionTime.value_or(0.0) > detectionExpirationTime) energy = 0.0f;
    // lastUpdateTime moves only when the displays are drawn, so switching updateDebugUI on after a
    // long pause refreshes them on the next frame.
    if (now - lastUpdateTime.value_or(0.0) > updateInterval && updateDebugUI) {
        UpdateDisplays();
        lastUpdateTime = now;
    }
}

void CrazyMotionAdapter::UpdateDisplays() {
    if (instantaneousEnergyBar && instantaneousEnergyBar->gameObject().activeInHierarchy()) {
        instantaneousEnergyBar->SetFillAmount(maxInstantaneousEnergy > 0.0f ? std::clamp(energy / maxInstantaneousEnergy, 0.0f, 1.0f) : 0.0f);
    }
    const int count = static_cast<int>(totalEnergyElements.size());
    if (count == 0) return;
    // Segment 0 passes the test i <= k for every k from 0 up, so an almost empty charge needs its
    // own case to hide it.
    if (totalEnergy <= 0.1f) {
        for (auto& element : totalEnergyElements) {
            if (element) element->SetActive(false);
        }
        return;
    }
    const float f = maximumTotalEnergy > 0.0f ? std::clamp(totalEnergy / maximumTotalEnergy, 0.0f, 1.0f) : 0.0f;
    // With 5 segments and half the charge, k is 0.5 x 4 = 2 and segments 0 to 2 show. The cast
    // rounds down, so the last one shows only at full charge.
    const int k = static_cast<int>(f * static_cast<float>(count - 1));
    for (int i = 0; i < count; ++i) {
        if (totalEnergyElements[size_t(i)]) totalEnergyElements[size_t(i)]->SetActive(i <= k);
    }
}

}  // namespace Fizzmoor::Common
