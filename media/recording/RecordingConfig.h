#pragma once

#include <cstdint>

namespace Fizzmoor::Common {

// SceneRecordingManager::RecordingConfig: how a recording is clocked. Its own header so that the
// recorder, which the manager drives, can take it.
struct SceneRecordingManagerRecordingConfig {
    enum class RecordingMode : int32_t { Realtime = 0, FixedTime = 1 };
    RecordingMode recordingMode = RecordingMode::Realtime;
    // Frames per second.
    int32_t frameRate = 30;
    bool operator==(const SceneRecordingManagerRecordingConfig&) const = default;
};

}  // namespace Fizzmoor::Common
