#pragma once

#include <string>

// How fast the device runs pose detection, from the device benchmark's stored choice: none ->
// Unknown; below 5 frames per second -> Block; below 30 -> Warn; otherwise Pass.
enum class PoseDetectionSpeedLevel { Unknown = 0, Pass = 1, Warn = 2, Block = 3 };

class PoseDetectionSpeedLevels {
public:
    // The level of the choice stored in the preferences (PlayerPrefsStore).
    static PoseDetectionSpeedLevel FromStore();
    static PoseDetectionSpeedLevel FromAverageFps(double averageFps);
    static std::string Name(PoseDetectionSpeedLevel level);
};
