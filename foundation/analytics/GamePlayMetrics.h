#pragma once

// The measures of a running game that "game_play_stats" reports; the game runtime's metrics
// tracker keeps them up to date. Rates are per second; -1 marks an extreme not yet measured.
struct GamePlayMetrics {
    int averageRenderingFPS = 0;
    int minRenderingFPS = -1;
    int maxRenderingFPS = -1;
    int averageDetectionFPS = 0;
    int minDetectionFPS = -1;
    int maxDetectionFPS = -1;
    // Process frame of the last pose detection, pixels.
    int frameWidth = 0;
    int frameHeight = 0;
    // MiB: allocated by the process, reserved from the system, in use on the heap.
    float allocatedRam = 0.0f;
    float reservedRam = 0.0f;
    float managedRam = 0.0f;
};
