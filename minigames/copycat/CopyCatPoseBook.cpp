/*
 * Turns a few arm-angle poses into what the pose-copy game needs: key points, level configs,
 * tracked poses and pictures. Skeleton is the common source: it places the joints in inches with y
 * up, and TrackedPose and DrawHint scale and flip those points into pixels. Levels pairs the same
 * points with Weights and a drawn card for each round. The pictures are painted by Canvas, a CPU
 * pixel buffer where later shapes cover earlier ones and whose Texture method hands the result to
 * the engine. The tables of poses and levels are constant and built on first use.
 */
#include "minigames/copycat/CopyCatPoseBook.h"

#include "bodytracking/records/Pose.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace Fizzmoor::CopyCat {
namespace {

using Fizzmoor::Common::CoachPoseConfig;
using Fizzmoor::Common::CopyCatRoundConfig;

constexpr float kPi = 3.14159265f;
// Limb lengths of the body model, inches.
constexpr float kShoulderHalf = 6.5f;
constexpr float kUpperArm = 11.0f;
constexpr float kForearm = 10.0f;
// The slanting distance from the chest to either hip, not the height between them; Skeleton works
// out the height from this and kHipHalf.
constexpr float kTorso = 20.0f;
constexpr float kHipHalf = 4.0f;
constexpr float kThigh = 16.0f;
constexpr float kShin = 15.0f;
constexpr float kNeckToNose = 8.0f;

struct Rgba {
    uint8_t r, g, b, a;
};

// A small CPU canvas for the game's pictures.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(static_cast<size_t>(width * height) * 4, 0) {}

    // Mixes a colour into one pixel, weighted by coverage times the colour's own alpha. Points off
    // the canvas and coverage of zero or less are dropped here, so the shape loops may run past
    // the edges and pass in negative values.
    void Blend(int x, int y, Rgba c, float coverage) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f) return;
        uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
        const float a = std::min(1.0f, coverage) * static_cast<float>(c.a) / 255.0f;
        p[0] = static_cast<uint8_t>(static_cast<float>(p[0]) * (1 - a) + static_cast<float>(c.r) * a);
        p[1] = static_cast<uint8_t>(static_cast<float>(p[1]) * (1 - a) + static_cast<float>(c.g) * a);
        p[2] = static_cast<uint8_t>(static_cast<float>(p[2]) * (1 - a) + static_cast<float>(c.b) * a);
        // Alpha closes part of the gap to 255, so it does not drop: opaque white at coverage 0.5
        // gives 127 on an empty pixel, and 191 when painted a second time.
        p[3] = static_cast<uint8_t>(std::min(255.0f, static_cast<float>(p[3]) + a * (255.0f - static_cast<float>(p[3]))));
    }
    // A rounded rectangle, corners of radius r.
    void RoundRect(float x0, float y0, float x1, float y1, float r, Rgba c) {
        for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y) {
            for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
                // Clamping the pixel centre to the rectangle shrunk by r makes the distance d
                // follow the rounded corners. std::clamp needs its low bound no higher than its
                // high one, so both sides must be at least 2r long. Between the corners, with x0 =
                // 2, x1 = 217 and r = 18, column 2 has d = 17.5 and coverage 1, while column 217
                // has d = 18.5 and coverage 0.
                const float cx = std::clamp(static_cast<float>(x) + 0.5f, x0 + r, x1 - r);
                const float cy = std::clamp(static_cast<float>(y) + 0.5f, y0 + r, y1 - r);
                const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
                Blend(x, y, c, r + 0.5f - d);
            }
        }
    }
    void Disc(float cx, float cy, float radius, Rgba c) {
        for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y) {
            for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
                Blend(x, y, c, radius + 0.5f - d);
            }
        }
    }
    void Line(glm::vec2 a, glm::vec2 b, float thickness, Rgba c) {
        const float half = thickness * 0.5f;
        const int x0 = static_cast<int>(std::min(a.x, b.x) - half - 1), x1 = static_cast<int>(std::max(a.x, b.x) + half + 1);
        const int y0 = static_cast<int>(std::min(a.y, b.y) - half - 1), y1 = static_cast<int>(std::max(a.y, b.y) + half + 1);
        const glm::vec2 ab = b - a;
        // The floor keeps the division below defined when a and b coincide; ab is then zero, q
        // stays at a, and the line becomes a disc.
        const float length2 = std::max(1e-6f, ab.x * ab.x + ab.y * ab.y);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const float t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2, 0.0f, 1.0f);
                const glm::vec2 q = a + t * ab;
                Blend(x, y, c, half + 0.5f - std::hypot(p.x - q.x, p.y - q.y));
            }
        }
    }
    std::shared_ptr<engine::Texture> Texture(const char* name) const {
        auto texture = std::make_shared<engine::Texture>(width_, height_);
        texture->SetPixels(pixels_);
        texture->SetName(name);
        return texture;
    }

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace

// Angles are in radians. An entry's position matters: LevelPoseIndexes picks poses by it and
// Levels passes it to FromNodePositions, so a new pose belongs at the end. StrongMan shows how the
// elbow adds up: the upper arm at pi/2 points outward, and another pi/2 of bend turns the forearm
// to pi, straight up.
const std::vector<CopyCatPoseBook::ArmPose>& CopyCatPoseBook::Poses() {
    static const std::vector<ArmPose> poses{
        {"ArmsUp", kPi, 0.0f, kPi, 0.0f},
        {"Y", 2.4f, 0.0f, 2.4f, 0.0f},
        {"T", kPi * 0.5f, 0.0f, kPi * 0.5f, 0.0f},
        {"StrongMan", kPi * 0.5f, kPi * 0.5f, kPi * 0.5f, kPi * 0.5f},
        {"RightUpLeftOut", kPi, 0.0f, kPi * 0.5f, 0.0f},
        {"Crown", 2.5f, 1.2f, 2.5f, 1.2f},
    };
    return poses;
}

// Each inner list is a level and each number in it a round. Levels looks the numbers up in Poses()
// unchecked, so they must stay between 0 and 5 while there are six poses.
const std::vector<std::vector<int>>& CopyCatPoseBook::LevelPoseIndexes() {
    static const std::vector<std::vector<int>> levels{{0, 1}, {2, 3}, {4, 5}};
    return levels;
}

// Builds the body from the floor up: ankles at y = 0, then knees, hips and chest, each arm as a
// chain from shoulder to wrist, and the face around the nose. The body's right side lies at
// negative x, so sign mirrors one set of formulas for both sides.
std::array<glm::vec2, 18> CopyCatPoseBook::Skeleton(const ArmPose& pose) {
    using P = Lumo::Pose;
    std::array<glm::vec2, 18> pts{};
    const float hipY = kThigh + kShin;
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? -1.0f : 1.0f;
        const int hip = side == 0 ? P::kRightHipNodeIndex : P::kLeftHipNodeIndex;
        const int knee = side == 0 ? P::kRightKneeNodeIndex : P::kLeftKneeNodeIndex;
        const int ankle = side == 0 ? P::kRightAnkleNodeIndex : P::kLeftAnkleNodeIndex;
        const float hx = sign * kHipHalf;
        const float ax = hx + sign * 0.5f;
        pts[static_cast<size_t>(hip)] = {hx, hipY};
        pts[static_cast<size_t>(knee)] = {(hx + ax) / 2 + sign * 1.5f, kShin};
        pts[static_cast<size_t>(ankle)] = {ax, 0.0f};
    }
    // Pythagoras gives the height that keeps the chest 20 inches from each hip: sqrt(400 - 16) is
    // about 19.6, which puts the chest at about 50.6.
    const glm::vec2 chest(0.0f, hipY + std::sqrt(kTorso * kTorso - kHipHalf * kHipHalf));
    pts[P::kChestNodeIndex] = chest;
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? -1.0f : 1.0f;
        const float arm = side == 0 ? pose.rightArm : pose.leftArm;
        // The forearm's angle is measured from hanging down too, so the bend is added to the upper
        // arm's. Past pi the forearm leans back inward: Crown gives 2.5 + 1.2 = 3.7, and the left
        // wrist ends near x = 7.8 although its elbow is near 13.1.
        const float bend = arm + (side == 0 ? pose.rightElbow : pose.leftElbow);
        const glm::vec2 shoulder(chest.x + sign * kShoulderHalf, chest.y - 0.5f);
        const glm::vec2 elbow = shoulder + glm::vec2(sign * kUpperArm * std::sin(arm), -kUpperArm * std::cos(arm));
        const glm::vec2 wrist = elbow + glm::vec2(sign * kForearm * std::sin(bend), -kForearm * std::cos(bend));
        pts[static_cast<size_t>(side == 0 ? P::kRightShoulderNodeIndex : P::kLeftShoulderNodeIndex)] = shoulder;
        pts[static_cast<size_t>(side == 0 ? P::kRightElbowNodeIndex : P::kLeftElbowNodeIndex)] = elbow;
        pts[static_cast<size_t>(side == 0 ? P::kRightWristNodeIndex : P::kLeftWristNodeIndex)] = wrist;
    }
    const glm::vec2 nose(chest.x, chest.y + kNeckToNose);
    pts[P::kNoseNodeIndex] = nose;
    pts[P::kRightEyeNodeIndex] = {nose.x - 1.3f, nose.y + 1.8f};
    pts[P::kLeftEyeNodeIndex] = {nose.x + 1.3f, nose.y + 1.8f};
    pts[P::kRightEarNodeIndex] = {nose.x - 3.9f, nose.y + 0.3f};
    pts[P::kLeftEarNodeIndex] = {nose.x + 3.9f, nose.y + 0.3f};
    return pts;
}

std::array<float, 18> CopyCatPoseBook::Weights() {
    using P = Lumo::Pose;
    std::array<float, 18> weights{};
    for (int node : {P::kNoseNodeIndex, P::kRightShoulderNodeIndex, P::kRightElbowNodeIndex, P::kRightWristNodeIndex,
                     P::kLeftShoulderNodeIndex, P::kLeftElbowNodeIndex, P::kLeftWristNodeIndex, P::kRightHipNodeIndex,
                     P::kLeftHipNodeIndex}) {
        weights[static_cast<size_t>(node)] = 1.0f;
    }
    return weights;
}

// Makes everything afresh on each call, including a drawn card per round, so a caller should keep
// the result rather than ask again.
std::vector<Fizzmoor::Common::Level> CopyCatPoseBook::Levels() {
    std::vector<Fizzmoor::Common::Level> levels;
    for (const std::vector<int>& indexes : LevelPoseIndexes()) {
        Fizzmoor::Common::Level level;
        for (int index : indexes) {
            const ArmPose& pose = Poses()[static_cast<size_t>(index)];
            auto round = std::make_shared<CopyCatRoundConfig>();
            round->poseConfigs.push_back(CoachPoseConfig::FromNodePositions(index, Skeleton(pose), Weights()));
            round->spriteHint = engine::Sprite::Create(DrawHint(pose));
            round->spriteHint->name = pose.name;
            level.configs.push_back(std::move(round));
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

// Flips y because image rows count downward. The ankles land on row 134; ArmsUp has its wrists
// about 71.1 inches up, which is row 13 and still inside the frame. All nodes are marked detected
// with the same confidence.
Lumo::Pose CopyCatPoseBook::TrackedPose(const ArmPose& pose, float homeX) {
    constexpr float kPixelsPerInch = 1.7f;
    constexpr float kFloorY = 134.0f;
    const std::array<glm::vec2, 18> points = Skeleton(pose);
    Lumo::Pose tracked;
    for (size_t i = 0; i < points.size(); ++i) {
        tracked.nodes[i]->x = static_cast<int32_t>(std::lround(homeX + points[i].x * kPixelsPerInch));
        tracked.nodes[i]->y = static_cast<int32_t>(std::lround(kFloorY - points[i].y * kPixelsPerInch));
        tracked.nodes[i]->confidence = 0.9f;
        tracked.nodes[i]->isDetected = true;
    }
    tracked.pixelsPerInch = kPixelsPerInch;
    return tracked;
}

std::shared_ptr<engine::Texture> CopyCatPoseBook::DrawHint(const ArmPose& pose) {
    constexpr int kWidth = 220;
    constexpr int kHeight = 260;
    Canvas canvas(kWidth, kHeight);
    canvas.RoundRect(2, 2, kWidth - 3, kHeight - 3, 18, {255, 255, 255, 255});
    canvas.RoundRect(10, 10, kWidth - 11, kHeight - 11, 12, {255, 243, 214, 255});
    const std::array<glm::vec2, 18> body = Skeleton(pose);
    // Inches to card pixels: the figure's chest in the card's upper middle, y down.
    const float scale = 2.9f;
    // The feet stand 22 pixels above the bottom edge, on row 238. At this scale wrists raised
    // straight up reach about row 32, and those of T about x = 30 and 190, so both stay on the
    // card.
    auto at = [&](int node) {
        const glm::vec2 p = body[static_cast<size_t>(node)];
        return glm::vec2(kWidth * 0.5f + p.x * scale, kHeight - 22.0f - p.y * scale);
    };
    using P = Lumo::Pose;
    const Rgba ink{44, 52, 94, 255};
    const glm::vec2 hips = (at(P::kRightHipNodeIndex) + at(P::kLeftHipNodeIndex)) * 0.5f;
    canvas.Line(at(P::kChestNodeIndex), hips, 12, ink);
    const int limbs[][2] = {{P::kRightShoulderNodeIndex, P::kLeftShoulderNodeIndex},
                            {P::kRightShoulderNodeIndex, P::kRightElbowNodeIndex},
                            {P::kRightElbowNodeIndex, P::kRightWristNodeIndex},
                            {P::kLeftShoulderNodeIndex, P::kLeftElbowNodeIndex},
                            {P::kLeftElbowNodeIndex, P::kLeftWristNodeIndex},
                            {P::kRightHipNodeIndex, P::kLeftHipNodeIndex},
                            {P::kRightHipNodeIndex, P::kRightKneeNodeIndex},
                            {P::kRightKneeNodeIndex, P::kRightAnkleNodeIndex},
                            {P::kLeftHipNodeIndex, P::kLeftKneeNodeIndex},
                            {P::kLeftKneeNodeIndex, P::kLeftAnkleNodeIndex}};
    for (const auto& limb : limbs) canvas.Line(at(limb[0]), at(limb[1]), 10, ink);
    // The wrists and head come after the limbs so that they lie on top. The face of radius 12 over
    // an ink disc of 17 leaves an outline 5 pixels wide.
    canvas.Disc(at(P::kRightWristNodeIndex).x, at(P::kRightWristNodeIndex).y, 7, {240, 96, 64, 255});
    canvas.Disc(at(P::kLeftWristNodeIndex).x, at(P::kLeftWristNodeIndex).y, 7, {240, 96, 64, 255});
    const glm::vec2 head = at(P::kNoseNodeIndex);
    canvas.Disc(head.x, head.y, 17, ink);
    canvas.Disc(head.x, head.y, 12, {255, 214, 170, 255});
    return canvas.Texture(pose.name);
}

std::shared_ptr<engine::Texture> CopyCatPoseBook::DrawCamera() {
    constexpr int kWidth = 200;
    constexpr int kHeight = 150;
    Canvas canvas(kWidth, kHeight);
    const Rgba body{52, 56, 66, 255};
    canvas.RoundRect(60, 8, 120, 40, 8, body);
    canvas.RoundRect(8, 28, kWidth - 9, kHeight - 9, 18, body);
    canvas.RoundRect(150, 16, 180, 34, 5, {235, 70, 70, 255});
    // The first three discs share a centre and shrink in turn, so each leaves a ring of the one
    // before; the last is shifted up and left as a glint.
    canvas.Disc(kWidth * 0.5f, 88, 46, {200, 205, 215, 255});
    canvas.Disc(kWidth * 0.5f, 88, 38, {30, 34, 44, 255});
    canvas.Disc(kWidth * 0.5f, 88, 22, {70, 110, 170, 255});
    canvas.Disc(kWidth * 0.5f - 10, 78, 7, {230, 240, 255, 255});
    return canvas.Texture("camera");
}

}  // namespace Fizzmoor::CopyCat
