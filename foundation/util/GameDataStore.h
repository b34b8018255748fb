/*
 * Holds process-wide state in static inline members, one shared copy for all files that include
 * it.
 */
#pragma once

#include <glm/glm.hpp>

#include <any>
#include <map>
#include <string>

// Values kept for the process, across scene loads.
struct GameDataStore {
    static inline bool isHomeUISceneInitialized = false;
    static inline glm::vec2 homeUISceneAnchoredPosition{0.0f, 0.0f};
    static inline bool showedOfflineWarningPrompt = false;
    static inline bool showedDeviceIncompatibleWarningPrompt = false;
    static inline bool showedDeviceIncompatibleBlockingPrompt = false;
    // Readers must any_cast to the exact type stored, or the cast fails.
    static inline std::map<std::string, std::any> gameRestartData;
};
