#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "bodytracking/records/PoseDetection.h"

namespace Lumo {

// A recorded sequence of pose detections, as JSON:
//   { "frameSize": [256, 144], "duration": 4.0,
//     "frames": [ { "frameTime": 0.0, "frameSize": [256, 144] (optional),
//                   "slots": [ { "nodes": [ [x, y, confidence] or null, ... 18 ] } or null, ... ] } ] }
// Coordinates are process-frame pixels; a null node is undetected; a null slot holds no pose.
// "duration" (seconds, optional) is the loop length; without it the last frame time plus one
// frame gap.
class PoseRecording {
public:
    struct Frame {
        // Seconds from the start of the recording.
        double frameTime = 0;
        // Measured poses (pixels per inch, boxes); null per empty slot.
        std::vector<std::shared_ptr<Pose>> slots;
        glm::vec2 frameSize{0, 0};
    };

    // Limits of a recording: larger frames, coordinates beyond the range (or confidences outside
    // 0..1) leave their frame out; slots beyond the game's player slots are dropped.
    static constexpr int maxFrameSide = 8192;
    static constexpr int maxCoordinate = 16384;
    static constexpr std::int32_t maxPlayerSlots = 2;

    std::vector<Frame> frames;
    glm::vec2 frameSize{0, 0};
    // Seconds; 0 for an empty recording.
    double duration = 0;
    std::int32_t numOfPlayers = 0;

    // Parses the JSON text. Frames with missing or malformed fields are left out, each with a
    // logged warning naming `sourceName` and the frame index; a text that is not a recording at all
    // throws std::runtime_error.
    static PoseRecording Parse(const std::string& text, const std::string& sourceName);
    // Throws std::runtime_error when the file cannot be read or is not a recording.
    static PoseRecording Load(const std::string& path);

    // A fresh detection of frame `index` (nodes cloned, so subscribers may edit them) stamped with
    // `frameTime` seconds.
    std::shared_ptr<PoseDetection> MakeDetection(size_t index, double frameTime) const;
};

}  // namespace Lumo
