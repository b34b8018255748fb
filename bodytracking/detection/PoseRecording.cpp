/*
 * Turns a JSON pose recording into frames of player poses and makes detections from them for
 * playback. Load reads the text and Parse checks it: a file without a usable frame list throws,
 * while a faulty frame is logged and left out so that the rest still plays. The Read helpers throw
 * on bad values, and the handlers in Parse add the source name and frame index. MakeDetection then
 * builds a fresh detection from a stored frame at the caller's time.
 */
#include "bodytracking/detection/PoseRecording.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bodytracking/pose/PoseUtils.h"
#include "engine/base/Log.h"

namespace Lumo {

namespace {

using nlohmann::json;

// Throws std::runtime_error naming the field.
glm::vec2 ReadFrameSize(const json& value) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        throw std::runtime_error("\"frameSize\" is not [width, height]");
    const double width = value[0].get<double>();
    const double height = value[1].get<double>();
    // Written as a negated comparison so that NaN is refused too.
    if (!(width > 0) || !(height > 0)) throw std::runtime_error("\"frameSize\" is not positive");
    if (width > PoseRecording::maxFrameSide || height > PoseRecording::maxFrameSide)
        throw std::runtime_error(fmt::format("\"frameSize\" is larger than {0}x{0}", PoseRecording::maxFrameSide));
    return {static_cast<float>(width), static_cast<float>(height)};
}

// A pixel coordinate within the recording's range, as an integer.
std::int32_t ReadCoordinate(const json& value, int node) {
    // The range check comes before the cast, because converting a double that does not fit the
    // integer is undefined. The cast cuts toward zero: 12.9 becomes 12 and -3.7 becomes -3.
    const double coordinate = value.get<double>();
    if (!(std::abs(coordinate) <= PoseRecording::maxCoordinate))
        throw std::runtime_error(fmt::format("node {} lies outside +-{} pixels", node, PoseRecording::maxCoordinate));
    return static_cast<std::int32_t>(coordinate);
}

std::shared_ptr<Pose> ReadPose(const json& slot) {
    if (!slot.is_object() || !slot.contains("nodes")) throw std::runtime_error("a slot has no \"nodes\"");
    const json& nodes = slot["nodes"];
    if (!nodes.is_array() || nodes.size() != Pose::nodeNumber)
        throw std::runtime_error(fmt::format("\"nodes\" must list {} nodes", Pose::nodeNumber));
    auto pose = PoseUtils::NewPose();
    for (int i = 0; i < Pose::nodeNumber; ++i) {
        const json& node = nodes[i];
        // A null node stays as NewPose made it, and the later nodes keep their index.
        if (node.is_null()) continue;
        if (!node.is_array() || node.size() < 2 || node.size() > 3 || !node[0].is_number() || !node[1].is_number() ||
            (node.size() == 3 && !node[2].is_number()))
            throw std::runtime_error(fmt::format("node {} is not [x, y, confidence]", i));
        PoseNode& target = *pose->nodes[i];
        target.x = ReadCoordinate(node[0], i);
        target.y = ReadCoordinate(node[1], i);
        // Without a third element the node counts as fully confident. A listed confidence of 0
        // still marks the node as detected.
        const double confidence = node.size() == 3 ? node[2].get<double>() : 1.0;
        if (!(confidence >= 0.0 && confidence <= 1.0))
            throw std::runtime_error(fmt::format("node {} has a confidence outside 0..1", i));
        target.confidence = static_cast<float>(confidence);
        target.isDetected = true;
    }
    PoseUtils::PopulatePose(*pose);
    return pose;
}

}  // namespace

PoseRecording PoseRecording::Parse(const std::string& text, const std::string& sourceName) {
    // With exceptions turned off, a syntax error gives a discarded value, which is reported below
    // under the source name.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) throw std::runtime_error(sourceName + ": not valid JSON");
    if (!root.is_object() || !root.contains("frames") || !root["frames"].is_array())
        throw std::runtime_error(sourceName + ": no \"frames\" list");

    PoseRecording recording;
    bool hasDefaultSize = false;
    if (root.contains("frameSize")) {
        // A bad default size is only a warning: frames with a size of their own still load, and
        // the others are left out one by one.
        try {
            recording.frameSize = ReadFrameSize(root["frameSize"]);
            hasDefaultSize = true;
        } catch (const std::exception& e) {
            engine::LogWarning(fmt::format("{}: {}", sourceName, e.what()));
        }
    }

    const json& frames = root["frames"];
    double lastTime = -1;
    bool warnedAboutSlots = false;
    for (size_t index = 0; index < frames.size(); ++index) {
        const json& entry = frames[index];
        try {
            if (!entry.is_object()) throw std::runtime_error("not an object");
            if (!entry.contains("frameTime") || !entry["frameTime"].is_number()) throw std::runtime_error("no \"frameTime\"");
            Frame frame;
            frame.frameTime = entry["frameTime"].get<double>();
            // Times must strictly increase among the kept frames; with the start value of -1, a
            // first frame at 0 passes.
            if (!(frame.frameTime > lastTime)) throw std::runtime_error("\"frameTime\" does not increase");
            if (entry.contains("frameSize"))
                frame.frameSize = ReadFrameSize(entry["frameSize"]);
            else if (hasDefaultSize)
                frame.frameSize = recording.frameSize;
            else
                throw std::runtime_error("no \"frameSize\"");
            if (!entry.contains("slots") || !entry["slots"].is_array()) throw std::runtime_error("no \"slots\"");
            const json& slots = entry["slots"];
            if (slots.size() > static_cast<size_t>(maxPlayerSlots) && !warnedAboutSlots) {
                engine::LogWarning(fmt::format("{}: frame {} has {} player slots; only the game's {} are kept", sourceName,
                                               index, slots.size(), maxPlayerSlots));
                warnedAboutSlots = true;
            }
            const size_t kept = std::min(slots.size(), static_cast<size_t>(maxPlayerSlots));
            for (size_t slot = 0; slot < kept; ++slot)
                frame.slots.push_back(slots[slot].is_null() ? nullptr : ReadPose(slots[slot]));
            // Reached only when the whole frame was read, so a frame that is left out neither
            // moves the time limit nor raises the player count.
            lastTime = frame.frameTime;
            recording.numOfPlayers = std::max<std::int32_t>(recording.numOfPlayers, static_cast<std::int32_t>(frame.slots.size()));
            recording.frames.push_back(std::move(frame));
        } catch (const std::exception& e) {
            engine::LogWarning(fmt::format("{}: frame {} left out: {}", sourceName, index, e.what()));
        }
    }
    if (!hasDefaultSize && !recording.frames.empty()) recording.frameSize = recording.frames.front().frameSize;

    const size_t n = recording.frames.size();
    // A stated duration counts only if it lies beyond the last frame. Otherwise the mean gap is
    // added after the last frame: times 0, 0.1 and 0.3 give a gap of 0.15 and a duration of 0.45.
    // A single frame lasts a thirtieth of a second, and with no frames the duration keeps its
    // initial value.
    if (root.contains("duration") && root["duration"].is_number() && n > 0 &&
        root["duration"].get<double>() > recording.frames.back().frameTime) {
        recording.duration = root["duration"].get<double>();
    } else if (n >= 2) {
        const double gap = (recording.frames.back().frameTime - recording.frames.front().frameTime) / static_cast<double>(n - 1);
        recording.duration = recording.frames.back().frameTime + gap;
    } else if (n == 1) {
        recording.duration = recording.frames.front().frameTime + 1.0 / 30.0;
    }
    return recording;
}

// An empty file yields empty text, which Parse refuses as invalid JSON.
PoseRecording PoseRecording::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(path + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str(), path);
}

// Throws std::out_of_range for an index past the end. Poses are cloned because a detection may be
// edited in place, as PosePostProcessor does, while the recorded frame can be used again. The
// given frameTime replaces the recorded one, and empty slots stay null.
std::shared_ptr<PoseDetection> PoseRecording::MakeDetection(size_t index, double frameTime) const {
    const Frame& source = frames.at(index);
    auto detection = std::make_shared<PoseDetection>();
    detection->playerPoseByPlayerIndex.emplace();
    for (int slot = 0; slot < static_cast<int>(source.slots.size()); ++slot) {
        const std::shared_ptr<Pose>& pose = source.slots[slot];
        detection->playerPoseByPlayerIndex->push_back(pose ? std::make_shared<PlayerPose>(pose->Clone(), frameTime, slot) : nullptr);
    }
    detection->frameSize = source.frameSize;
    return detection;
}

}  // namespace Lumo
