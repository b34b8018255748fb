#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"
#include "engine/reactive/Subscription.h"

#include <optional>
#include <vector>

namespace Lumo {
class CrazyMotionDetector;
struct CrazyMotionDetection;
}  // namespace Lumo

namespace engine {
class GameObject;
namespace ui {
class Image;
}
}  // namespace engine

namespace Fizzmoor::Common {

// Turns one player's vigorous-motion results into a current energy and an accumulated charge.
// Results arrive on the main thread from the detector's captureDetection (subscribed when the
// component starts, until it is destroyed); the energy drops to 0 once no result came for
// detectionExpirationTime seconds. Readers: the mud splats (energy), the bottles and sprays
// (totalEnergy).
class CrazyMotionAdapter : public engine::Component {
public:
    engine::Ref<Lumo::CrazyMotionDetector> crazyMotionDetector;
    // Seconds after which the last result no longer counts as current energy.
    float detectionExpirationTime = 0.2f;
    bool updateDebugUI = false;
    // Least seconds between two display updates.
    float updateInterval = 0.25f;
    // Filled to energy / maxInstantaneousEnergy.
    engine::Ref<engine::ui::Image> instantaneousEnergyBar;
    // Charge segments, shown (on) or hidden (off).
    std::vector<engine::Ref<engine::GameObject>> totalEnergyElements;
    float energy = 0.0f;
    // Results below this count as 0.
    float minimumThreshold = 2.0f;
    // Most one result adds to the charge; also the bar's range.
    float maxInstantaneousEnergy = 10.0f;
    float totalEnergy = 0.0f;
    float maximumTotalEnergy = 1000.0f;
    // The charge fraction after each result.
    engine::Event<float> onTotalPowerPercentUpdated;
    // Game clock.
    std::optional<double> lastUpdateTime = 0.0;
    std::optional<double> lastDetectionTime = 0.0;
    bool stopped = false;

    // Ignores every later result.
    void Stop() { stopped = true; }
    void HandleDetection(const Lumo::CrazyMotionDetection& detection);

    void OnStarted() override;
    void OnFrame() override;

private:
    void UpdateDisplays();

    engine::Subscription subscription_;
};

}  // namespace Fizzmoor::Common
