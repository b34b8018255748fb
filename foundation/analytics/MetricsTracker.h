#pragma once

#include "engine/core/Component.h"

// Measures of a running game that "game_play_stats" reads; the game runtime fills them.
class MetricsTracker : public engine::Component {
public:
    int averageRenderingFPS = 0;
    int minRenderingFPS = -1;  // -1 while unset
    int maxRenderingFPS = -1;
    int averageDetectionFPS = 0;
    int minDetectionFPS = -1;
    int maxDetectionFPS = -1;
    int frameWidth = 0;  // camera frame, pixels
    int frameHeight = 0;
    float allocatedRam = 0.0f;  // MiB
    float reservedRam = 0.0f;
    float monoRam = 0.0f;
    // Between StartTracking and StopTracking (the game cores call them on entering Playing and Ended).
    bool isTracking = false;

    void StartTracking() { isTracking = true; }
    void StopTracking() { isTracking = false; }
};
