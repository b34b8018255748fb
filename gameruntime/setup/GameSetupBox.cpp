/*
 * Plays a box's pass animation as a fire-and-forget coroutine that sets the fill to elapsed time
 * over duration about every 10 ms. At 0.3 s of 0.6 s the fill is 0.5.
 */
#include "gameruntime/setup/GameSetupBox.h"

#include "engine/async/Awaitables.h"
#include "engine/time/Time.h"

namespace Fizzmoor::Common {

namespace {
constexpr double kFillStepSeconds = 0.01;
}  // namespace

void GameSetupBox::ShowPassAnimation() {
    if (!successIndicator) return;
    FillIndicator().Forget("GameSetupBox.ShowPassAnimation");
}

engine::Task<void> GameSetupBox::FillIndicator() {
    engine::CancellationToken token = destroyCancellationToken();
    const double start = engine::Time::time();
    // A zero or negative length has nothing to fill.
    const double duration = animDuration;
    double elapsed = 0.0;
    while (elapsed < duration) {
        // Looked up again after each wait, as the image may have been destroyed meanwhile.
        engine::ui::Image* indicator = successIndicator.get();
        if (!indicator) co_return;
        indicator->SetFillAmount(static_cast<float>(elapsed / duration));
        co_await engine::Delay(kFillStepSeconds, token);
        elapsed = engine::Time::time() - start;
    }
}

}  // namespace Fizzmoor::Common
