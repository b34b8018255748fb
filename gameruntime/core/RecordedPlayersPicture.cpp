/*
 * Turns a pose detection into a small figure picture in three steps. Each player with a detected
 * node is first drawn into a one-byte canvas as a label, a palette then maps the labels to packed
 * colours, and the result is uploaded to a texture. Canvas, colour buffer and texture are kept
 * between calls and made anew only when the picture size changes. Later players are drawn over
 * earlier ones where they overlap.
 */
#include "gameruntime/core/RecordedPlayersPicture.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace Fizzmoor::Common {

namespace {

using P = Lumo::Pose;

constexpr std::array<std::pair<int, int>, 13> kLimbs{{
    {P::kChestNodeIndex, P::kNoseNodeIndex},
    {P::kChestNodeIndex, P::kRightShoulderNodeIndex},
    {P::kRightShoulderNodeIndex, P::kRightElbowNodeIndex},
    {P::kRightElbowNodeIndex, P::kRightWristNodeIndex},
    {P::kChestNodeIndex, P::kLeftShoulderNodeIndex},
    {P::kLeftShoulderNodeIndex, P::kLeftElbowNodeIndex},
    {P::kLeftElbowNodeIndex, P::kLeftWristNodeIndex},
    {P::kChestNodeIndex, P::kRightHipNodeIndex},
    {P::kRightHipNodeIndex, P::kRightKneeNodeIndex},
    {P::kRightKneeNodeIndex, P::kRightAnkleNodeIndex},
    {P::kChestNodeIndex, P::kLeftHipNodeIndex},
    {P::kLeftHipNodeIndex, P::kLeftKneeNodeIndex},
    {P::kLeftKneeNodeIndex, P::kLeftAnkleNodeIndex},
}};

// Fixed-point bits of the drawing coordinates (sub-pixel placement).
constexpr int kShift = 2;
constexpr double kOne = 1 << kShift;

}  // namespace

engine::Color RecordedPlayersPicture::PlayerColor(int playerIndex) {
    return playerIndex % 2 == 0 ? engine::Color::FromBytes(128, 135, 9) : engine::Color::FromBytes(119, 9, 135);
}

bool RecordedPlayersPicture::Draw(const Lumo::PoseDetection& detection) {
    const glm::vec2 frame = detection.frameSize;
    if (frame.x <= 0.0f || frame.y <= 0.0f || !detection.playerPoseByPlayerIndex) return false;
    const auto& players = *detection.playerPoseByPlayerIndex;
    const auto detected = [](const Lumo::PlayerPose* player) {
        if (!player || !player->pose) return false;
        return std::any_of(player->pose->nodes.begin(), player->pose->nodes.end(),
                           [](const auto& node) { return node && node->isDetected; });
    };
    // Both early returns come before the canvas is cleared, which is what keeps the last picture
    // when nobody is seen.
    if (std::none_of(players.begin(), players.end(), [&](const auto& player) { return detected(player.get()); })) return false;

    // A 640 x 480 frame gives 360 * 640 / 480 = 480 columns. The minimum of 1 keeps an extremely
    // narrow frame from giving an empty canvas.
    const int width = std::max(1, static_cast<int>(std::lround(kHeight * frame.x / frame.y)));
    // Drawn as labels (0 nobody, 1 + colour index) into one byte per pixel, then coloured.
    if (canvas_.cols != width || canvas_.rows != kHeight) canvas_.create(kHeight, width, CV_8UC1);
    canvas_.setTo(cv::Scalar(0));
    std::array<std::uint32_t, 3> palette{};
    palette[0] = engine::Color(0.0f, 0.0f, 0.0f, 1.0f).ToRgba8();
    const double scale = kHeight / static_cast<double>(frame.y);
    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        const Lumo::PlayerPose* player = players[slot].get();
        if (!detected(player)) continue;
        const P& pose = *player->pose;
        const auto seen = [&](int index) {
            const auto& node = pose.nodes[static_cast<std::size_t>(index)];
            return node && node->isDetected;
        };
        const auto at = [&](int index) {
            const Lumo::PoseNode& node = *pose.nodes[static_cast<std::size_t>(index)];
            return cv::Point(static_cast<int>(std::lround(node.x * scale * kOne)), static_cast<int>(std::lround(node.y * scale * kOne)));
        };
        // Distance in picture pixels, or 0 when either node is missing, so that a missing pair
        // simply loses in the maxima below.
        const auto length = [&](int a, int b) {
            if (!seen(a) || !seen(b)) return 0.0;
            const cv::Point d = at(a) - at(b);
            return std::hypot(d.x, d.y) / kOne;
        };
        // Limbs as thick as a sixth of the trunk (chest to a hip), else of the shoulder line.
        const double trunk = std::max({length(P::kChestNodeIndex, P::kRightHipNodeIndex), length(P::kChestNodeIndex, P::kLeftHipNodeIndex),
                                       1.5 * length(P::kRightShoulderNodeIndex, P::kLeftShoulderNodeIndex)});
        // A trunk of 120 pixels gives limbs 20 pixels thick. The limits are 3 and 30 pixels, and 3
        // is also the result when no trunk or shoulder length is known.
        const int thickness = std::clamp(static_cast<int>(std::lround(trunk / 6.0)), 3, kHeight / 12);
        // A negative player index falls back to the slot in the list. The remainder is then 0 or
        // 1, which keeps the label within the three palette entries.
        const int colourIndex = (player->playerIndex >= 0 ? player->playerIndex : static_cast<int>(slot)) % 2;
        palette[static_cast<std::size_t>(colourIndex) + 1] = PlayerColor(colourIndex).ToRgba8();
        const cv::Scalar color(colourIndex + 1);
        std::vector<cv::Point> torso;
        // The corners run round the outline, as the polygon fill needs, and the torso is left out
        // unless all four are seen.
        for (int index : {P::kRightShoulderNodeIndex, P::kLeftShoulderNodeIndex, P::kLeftHipNodeIndex, P::kRightHipNodeIndex})
            if (seen(index)) torso.push_back(at(index));
        if (torso.size() == 4) cv::fillConvexPoly(canvas_, torso, color, cv::LINE_8, kShift);
        for (const auto& [a, b] : kLimbs)
            if (seen(a) && seen(b)) cv::line(canvas_, at(a), at(b), color, thickness, cv::LINE_8, kShift);
        // Discs at the joints close the gaps between limbs. The radius is in fixed-point units
        // like the centre, while the line thickness above is in whole pixels: thickness 20 gives
        // 12 pixels, passed as 48.
        for (int index = 0; index <= P::kLeftAnkleNodeIndex; ++index)
            if (seen(index) && index != P::kNoseNodeIndex)
                cv::circle(canvas_, at(index), static_cast<int>(thickness * 0.6 * kOne), color, cv::FILLED, cv::LINE_8, kShift);
        if (seen(P::kNoseNodeIndex)) {
            // Without a seen chest the neck length is 0 and the limb thickness alone sets the head
            // size. With a neck of 40 and a thickness of 20, the larger of 28 and 30 pixels is
            // used.
            const double neck = length(P::kNoseNodeIndex, P::kChestNodeIndex);
            const int radius = static_cast<int>(std::max(neck * 0.7, thickness * 1.5) * kOne);
            cv::circle(canvas_, at(P::kNoseNodeIndex), radius, color, cv::FILLED, cv::LINE_8, kShift);
        }
    }
    if (!texture_ || texture_->width() != canvas_.cols || texture_->height() != canvas_.rows) {
        texture_ = std::make_shared<engine::Texture>(canvas_.cols, canvas_.rows);
        texture_->SetName("RecordedPlayersPicture");
    }
    // Both the labels and the texture run top-down.
    rgba_.resize(canvas_.total());
    // The canvas was allocated in one piece by create, so its rows can be read as a single run of
    // labels.
    const std::uint8_t* label = canvas_.ptr<std::uint8_t>(0);
    for (std::size_t i = 0; i < rgba_.size(); ++i) rgba_[i] = palette[label[i]];
    texture_->SetPixels(0, 0, canvas_.cols, canvas_.rows, reinterpret_cast<const std::uint8_t*>(rgba_.data()));
    return true;
}

}  // namespace Fizzmoor::Common
