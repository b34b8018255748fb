#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <opencv2/core/mat.hpp>

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/PoseResult.h"

namespace Lumo {

// The result of one pose frame, shared by every subscriber of the detection event.
class PoseDetection {
public:
    // One entry per player slot (null where no pose was assigned); absent when not built.
    std::optional<std::vector<std::shared_ptr<PlayerPose>>> playerPoseByPlayerIndex;
    // Width and height of the process frame.
    glm::vec2 frameSize{0, 0};
    // The engine's reusable detection image: valid until the next detection starts; copy to keep.
    std::shared_ptr<cv::Mat> frame;
    double runningTimeInSeconds = 0;

    virtual ~PoseDetection() = default;

    // Null past the end; a negative index throws std::out_of_range.
    std::shared_ptr<PlayerPose> GetPlayerPose(int playerIndex) const;
    int NumOfPlayers() const;
    virtual std::shared_ptr<PoseDetection> Clone() const;
};

}  // namespace Lumo
