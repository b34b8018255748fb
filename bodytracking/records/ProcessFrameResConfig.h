#pragma once

namespace Lumo {

// Max keeps the camera's size.
enum class ProcessFrameShorterEdgeLength { Low_144 = 144, Med_360 = 360, High_720 = 720, Max = 721 };

// Process-frame resolution settings of the camera frame provider.
class ProcessFrameResConfig {
public:
    ProcessFrameShorterEdgeLength shorterEdgeLength = ProcessFrameShorterEdgeLength::Low_144;
    // When on, shorterEdgeLength is used instead of the provider's 144/360 switch.
    bool ignoreHighResProcessFrame = false;
    float cropPercentage = 100;
    float cropPaddingOnBottomPercentage = 50;

    // 144, 360, 720, Max, then 144 again.
    void SetProcessFrameResToNext();
};

}  // namespace Lumo
