#pragma once

#include <functional>

namespace Fizzmoor::Common {

// Impact haptics of buttons and the carousel. Each operation plays one impact pattern on the
// platform's haptic device; a platform without one (the Linux desktop) installs no player and the
// operations do nothing. No fallback vibration, no gamepad rumble. Main thread.
class VibrationManager {
public:
    enum class Impact { Medium, Rigid };

    static void OnBackButtonClick() { Play(Impact::Medium); }
    static void OnCloseButtonClick() { Play(Impact::Medium); }
    static void OnStartButtonClick() { Play(Impact::Medium); }
    static void OnStopButtonClick() { Play(Impact::Medium); }
    static void OnButtonClick() { Play(Impact::Rigid); }
    static void OnItemScroll() { Play(Impact::Rigid); }

    // The platform's haptic player; none removes it.
    static void SetPlayer(std::function<void(Impact)> player);

private:
    static void Play(Impact impact);
};

}  // namespace Fizzmoor::Common
