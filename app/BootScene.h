#pragma once

namespace app {

// Name of the small scene the app starts when no other start scene is registered.
inline constexpr const char* kBootSceneName = "Boot";
// The default start scene of the player's road, once it is registered.
inline constexpr const char* kSplashSceneName = "Splash";

// Registers the boot scene: one object whose component logs a line per second of frames run.
void RegisterBootScene();

}  // namespace app
