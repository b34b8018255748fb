#pragma once

#include "engine/reactive/ReactiveProperty.h"

#include <map>
#include <string>

// The parameters of the attribution link the app was opened with: filled by the loading screen,
// read by the landing. Main thread only.
class DeepLinkData {
public:
    // Delivers its current map to a new subscriber at once, then every assignment.
    static engine::ReactiveProperty<std::map<std::string, std::string>>& deepLinkData();
    // A new empty map; run once after the first scene has loaded.
    static void ResetState();
};
