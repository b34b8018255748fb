#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The engine profiler's frames: the samples of every ProfilerMarker that end during an engine
// frame belong to that frame (a sample ending on a worker joins the frame the main thread is in).
// The frame loop closes each frame after its end-of-frame phase; the closed frame's samples can
// then be read, and, while the frame log is on, are logged as one line:
//   "[Profiler] frame 42: Trova: Camera2Pose Start 1x 0.004 ms, Trova: Camera2Pose Stop 1x 0.003 ms"
// (markers by name; frames without samples log nothing). Process-wide; any thread.
class Profiler {
public:
    // One marker's samples in one frame.
    struct FrameSample {
        std::string name;
        std::int32_t count = 0;
        double totalMs = 0;
        double maxMs = 0;
    };

    // The profiler's clock in milliseconds: monotonic, or the one set for tests.
    static double NowMs();
    // nullptr goes back to the monotonic clock. Set it while no sample is open.
    static void SetClock(std::function<double()> nowMs);

    // One closed sample of `ms` milliseconds in the current frame.
    static void AddSample(const std::string& name, double ms);
    // Closes the current frame; the frame loop calls it once per frame.
    static void EndFrame(std::int64_t frameIndex);
    // The samples of the frame closed last, by marker name.
    static std::vector<FrameSample> LastFrame();

    static void SetFrameLogEnabled(bool enabled);
    static bool frameLogEnabled();
};

}  // namespace engine
