#pragma once

#include "bodytracking/records/PoseDetection.h"
#include "engine/render/Color.h"
#include "engine/render/Texture.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// The players of a pose detection drawn as figures in their colours (limbs, torso and head) on
// black, in a picture of the process frame's shape at kHeight rows: what shows where the camera
// picture would be when the input is a pose recording. A pose node at (x, y) of the process frame
// lies at (x, y) scaled to the picture. Main thread.
class RecordedPlayersPicture {
public:
    static constexpr int kHeight = 360;

    // The player colours (232, 245, 17) and (217, 17, 245) out of 255 at 55 % brightness, so that
    // costume pieces in the full colours stand out on the bodies.
    static engine::Color PlayerColor(int playerIndex);

    // Draws the detection's players into the picture; false, with the picture left as it was,
    // when no player has a detected node or the frame size is empty.
    bool Draw(const Lumo::PoseDetection& detection);
    // Null before the first drawing.
    const std::shared_ptr<engine::Texture>& texture() const { return texture_; }

private:
    cv::Mat canvas_;
    std::vector<std::uint32_t> rgba_;
    std::shared_ptr<engine::Texture> texture_;
};

}  // namespace Fizzmoor::Common
