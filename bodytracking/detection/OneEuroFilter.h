#pragma once

namespace Lumo {

// One-euro low-pass filter of one value: the cutoff rises from minCutoff with the value's filtered
// speed, so a still value settles and a moving one is followed closely. Times in seconds; the
// speed is taken in value units times `valueScale` per second, so a scale of 1 / (the object's
// size) makes beta a property of the object rather than of the image size.
class OneEuroFilter {
public:
    float minCutoff = 1.0f;         // Hz at rest
    float beta = 0.0f;              // added Hz per scaled unit per second of speed
    float derivativeCutoff = 1.0f;  // Hz, of the speed's own low-pass

    OneEuroFilter() = default;
    OneEuroFilter(float minCutoff, float beta, float derivativeCutoff)
        : minCutoff(minCutoff), beta(beta), derivativeCutoff(derivativeCutoff) {}

    // The first value passes unchanged; a time not after the last one returns the last output.
    float Apply(double time, float value, float valueScale);
    void Reset() { started_ = false; }
    bool Started() const { return started_; }

private:
    static float Alpha(float cutoff, double period);

    bool started_ = false;
    double lastTime_ = 0;
    float lastRaw_ = 0;
    float value_ = 0;
    float speed_ = 0;
};

}  // namespace Lumo
