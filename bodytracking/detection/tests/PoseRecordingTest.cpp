/*
 * Covers how pose recordings are read from JSON, repaired and played back. Texts go through
 * PoseRecording::Parse, or files through PoseRecording::Load, and the result is then read directly
 * or turned into detections by MakeDetection. The bundled files are held to a strict standard of
 * quality, while small texts built by hand show what happens to bad input: a faulty frame is left
 * out with a warning and the rest is kept, but a text with no usable frame list throws. The
 * builders Nodes and NodesAt supply the 18 nodes that a pose in these texts needs, and LogCapture
 * counts the warnings.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "bodytracking/detection/DetectionInputSetup.h"
#include "bodytracking/detection/PoseRecording.h"
#include "bodytracking/pose/PoseUtils.h"
#include "engine/testing/LogCapture.h"

namespace Lumo {
namespace {

// The folder is taken from the path of one known recording, so the tests look wherever that path
// resolves to and don't depend on the working directory themselves.
std::filesystem::path PosesFolder() {
    return std::filesystem::path(BundledTwoPlayerRecordingPath()).parent_path();
}

// Builds a JSON array of 18 nodes in one vertical line at x, with confidence 0.9. The y values run
// from 20 to 20 + 6 * 17 = 122, so they fit in a frame 144 high.
std::string Nodes(int x) {
    std::string text = "[";
    for (int i = 0; i < 18; ++i) text += (i ? "," : "") + std::string("[") + std::to_string(x) + "," + std::to_string(20 + 6 * i) + ",0.9]";
    return text + "]";
}

// Each recording must loop without a visible jump and hold every player in full, except that live
// recordings are only required to be mostly whole. Files with other name prefixes are passed over.
TEST(PoseRecordingTest, BundledRecordingsLoopCleanlyWithTrackablePlayers) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PosesFolder())) {
        const std::string name = entry.path().filename().string();
        // rfind with start position 0 can match only at the beginning of the name, so this is a
        // prefix test.
        const bool one = name.rfind("one-player", 0) == 0;
        const bool two = name.rfind("two-players", 0) == 0;
        if (!one && !two) continue;
        ++checked;
        const PoseRecording recording = PoseRecording::Load(entry.path().string());
        EXPECT_EQ(recording.numOfPlayers, one ? 1 : 2) << name;
        EXPECT_EQ(recording.frameSize, glm::vec2(256, 144)) << name;
        EXPECT_GE(recording.duration, 2.0) << name;
        // An assertion rather than an expectation, because front() and back() below need at least
        // one frame. It ends the whole test, so files later in the folder aren't looked at after a
        // failure.
        ASSERT_GE(recording.frames.size(), 60u) << name;
        // A recording of live tracking keeps its noise: lost frames, missing nodes and jumps. Most of
        // its frames still hold every player.
        if (name.find("-live.") != std::string::npos) {
            // Counts the frames in which each of the first numOfPlayers slots holds a pose.
            // Advancing the iterator that far relies on a frame having at least that many slots.
            const auto whole = std::count_if(recording.frames.begin(), recording.frames.end(), [&](const auto& frame) {
                return std::all_of(frame.slots.begin(), frame.slots.begin() + recording.numOfPlayers,
                                   [](const auto& pose) { return pose != nullptr; });
            });
            // Integer arithmetic: with 60 frames the bound is 45, so at least 46 must be whole.
            EXPECT_GT(whole, static_cast<long>(recording.frames.size() * 3 / 4)) << name;
            // Live recordings skip the seam and completeness checks below, which their gaps would
            // fail.
            continue;
        }
        const auto& first = recording.frames.front();
        const auto& last = recording.frames.back();
        for (int slot = 0; slot < recording.numOfPlayers; ++slot) {
            // Both end poses are dereferenced in the node loop, so a missing one has to stop the
            // test here.
            ASSERT_NE(first.slots.at(slot), nullptr) << name;
            ASSERT_NE(last.slots.at(slot), nullptr) << name;
            // The last frame leads back into the first without a jump: the seam is no longer than
            // 6 px, or than the node's longest step between two frames of the recording (a motion
            // that never rests steps that far every frame).
            for (int node = 0; node < Pose::nodeNumber; ++node) {
                // Steps are measured as |dx| + |dy|, the same measure as the seam, so the two can
                // be compared. A node whose longest step is 9 px may have a seam of 9 px; one that
                // never moves more than 3 px still gets 6.
                int longestStep = 0;
                for (size_t f = 1; f < recording.frames.size(); ++f) {
                    const auto& before = recording.frames[f - 1].slots.at(slot);
                    const auto& after = recording.frames[f].slots.at(slot);
                    // The check that every slot is filled comes only after this loop, so a null
                    // pose is still possible here. Such a pair adds no step.
                    if (!before || !after) continue;
                    const PoseNode& p = *before->nodes[node];
                    const PoseNode& q = *after->nodes[node];
                    longestStep = std::max(longestStep, std::abs(p.x - q.x) + std::abs(p.y - q.y));
                }
                const PoseNode& a = *first.slots[slot]->nodes[node];
                const PoseNode& b = *last.slots[slot]->nodes[node];
                EXPECT_LE(std::abs(a.x - b.x) + std::abs(a.y - b.y), std::max(6, longestStep))
                    << name << " slot " << slot << " node " << node;
            }
        }
        // Looks at every slot a frame has, not just the first numOfPlayers, so an empty spare slot
        // in a one-player recording fails too.
        for (const auto& frame : recording.frames)
            for (const auto& pose : frame.slots) {
                ASSERT_NE(pose, nullptr) << name;
                // Above the tracker's minimum of 0.004 of the frame height.
                EXPECT_GT(pose->pixelsPerInch, 144 * 0.004) << name;
                EXPECT_EQ(pose->ValidNodeCount(), Pose::nodeNumber) << name;
            }
    }
    // Without this, a folder with no matching names would pass with nothing checked.
    EXPECT_GT(checked, 0);
}

// Two player counts, each with a plain file and five motions, make 12 files. Expectations don't
// stop the test, so one run reports every file that is absent.
TEST(PoseRecordingTest, EveryMotionShipsForOneAndTwoPlayers) {
    for (const char* players : {"one-player", "two-players"}) {
        EXPECT_TRUE(std::filesystem::exists(PosesFolder() / (std::string(players) + ".json"))) << players;
        for (const char* motion : {"standing", "raising-hands", "jumping", "squatting", "walking-across"})
            EXPECT_TRUE(std::filesystem::exists(PosesFolder() / (std::string(players) + "-" + motion + ".json"))) << players << motion;
    }
}

// Of the eight entries only those at index 0 and 5 survive, which leaves six warnings. Times must
// strictly increase, so the second frame at 0.4 goes. The kept times 0.0 and 0.4 have a mean gap
// of 0.4, hence the duration of 0.8.
TEST(PoseRecordingTest, FramesWithMissingFieldsAreLeftOutAndLogged) {
    engine::testing::LogCapture log;
    const std::string good = Nodes(100);
    const std::string text = std::string(R"({"frameSize":[256,144],"frames":[)") +
                             R"({"frameTime":0.0,"slots":[{"nodes":)" + good + R"(},null]},)" +  // kept
                             R"({"slots":[{"nodes":)" + good + R"(}]},)" +                      // no frameTime
                             R"({"frameTime":0.1},)" +                                            // no slots
                             R"({"frameTime":0.2,"slots":[{"nodes":[[1,2,0.5]]}]},)" +           // too few nodes
                             R"({"frameTime":0.3,"slots":[{}]},)" +                               // no nodes
                             R"({"frameTime":0.4,"slots":[{"nodes":)" + good + R"(}]},)" +       // kept
                             R"({"frameTime":0.4,"slots":[{"nodes":)" + good + R"(}]},)" +       // time does not increase
                             R"("not a frame"]})";
    const PoseRecording recording = PoseRecording::Parse(text, "test.json");
    ASSERT_EQ(recording.frames.size(), 2u);
    EXPECT_DOUBLE_EQ(recording.frames[0].frameTime, 0.0);
    EXPECT_DOUBLE_EQ(recording.frames[1].frameTime, 0.4);
    // The null slot still counts as a player's place: frame 0 has two slots and one pose, and the
    // later kept frame has only one slot.
    EXPECT_EQ(recording.numOfPlayers, 2);
    EXPECT_EQ(recording.frames[0].slots[1], nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "test.json: frame"), 6);
    // Without "duration" the loop is the last time plus the mean gap.
    EXPECT_DOUBLE_EQ(recording.duration, 0.8);
}

// Puts all 18 nodes on one point. The numbers are passed as text so that a value such as 1e308
// reaches the parser exactly as written.
std::string NodesAt(const std::string& x, const std::string& y, const std::string& confidence = "0.9") {
    std::string text = "[";
    for (int i = 0; i < 18; ++i) text += (i ? ",[" : "[") + x + "," + y + "," + confidence + "]";
    return text + "]";
}

// Every hostile frame stands between two valid ones, so the test shows both that it is dropped and
// that its neighbours are unharmed.
TEST(PoseRecordingTest, HostileValuesLeaveTheirFrameOutAndKeptValuesStayInRange) {
    struct Case {
        const char* name;
        std::string frame;  // the hostile frame, at frameTime 0.1
        const char* reason;
    };
    // Coordinates may reach 16384 either way, so 16385 is the first whole number refused. 1e308 is
    // a finite double but far too large for a float or an int. The frame-size cases have no slots,
    // so the size is what must be reported.
    const Case cases[] = {
        {"x of 1e308", R"({"frameTime":0.1,"slots":[{"nodes":)" + NodesAt("1e308", "50") + "}]}", "lies outside"},
        {"y of -1e308", R"({"frameTime":0.1,"slots":[{"nodes":)" + NodesAt("50", "-1e308") + "}]}", "lies outside"},
        {"x just past the range", R"({"frameTime":0.1,"slots":[{"nodes":)" + NodesAt("16385", "50") + "}]}", "lies outside"},
        {"confidence of 1e308", R"({"frameTime":0.1,"slots":[{"nodes":)" + NodesAt("50", "50", "1e308") + "}]}", "confidence"},
        {"frame size of 2147483647", R"({"frameTime":0.1,"frameSize":[2147483647,2147483647],"slots":[]})", "larger than"},
        {"frame size of 1e308", R"({"frameTime":0.1,"frameSize":[256,1e308],"slots":[]})", "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop so that each case counts only its own warnings.
        engine::testing::LogCapture log;
        // The kept frames sit at both ends of the range, so the pose measures meet the extremes.
        const std::string text = std::string(R"({"frameSize":[256,144],"frames":[)") + R"({"frameTime":0,"slots":[{"nodes":)" +
                                 NodesAt("-16384", "16384") + "}]}," + c.frame + R"(,{"frameTime":0.2,"slots":[{"nodes":)" +
                                 NodesAt("16384", "-16384") + "}]}]}";
        const PoseRecording recording = PoseRecording::Parse(text, "hostile.json");
        ASSERT_EQ(recording.frames.size(), 2u);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, "hostile.json: frame 1 left out: "), 1);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning, c.reason), 1);
        // The size carried by the dropped frame must not replace the recording's own.
        EXPECT_EQ(recording.frameSize, glm::vec2(256, 144));
        // MakeDetection counts kept frames: index 1 is the third frame of the text.
        const auto first = recording.MakeDetection(0, 0.0)->GetPlayerPose(0);
        const auto last = recording.MakeDetection(1, 0.2)->GetPlayerPose(0);
        ASSERT_TRUE(first && last);
        // The points differ by 32768 on both axes. The squares add up to 2^31, one more than a
        // 32-bit int can hold, so a distance computed in int would overflow here.
        const double distance = PoseUtils::NodeDistance(*first->pose->nodes[0], *last->pose->nodes[0]);
        EXPECT_NEAR(distance, std::sqrt(2.0) * 32768.0, 1e-6);
    }
}

// Three frames with 10000 slots each are cut to two slots, and the surplus is reported for the
// first frame only, so a long recording can't flood the log.
TEST(PoseRecordingTest, PlayersBeyondTheGamesSlotsAreDroppedWithOneWarning) {
    engine::testing::LogCapture log;
    std::string slots;
    for (int i = 0; i < 10000; ++i) slots += (i ? "," : "") + std::string(R"({"nodes":)") + Nodes(10 + i % 200) + "}";
    std::string text = R"({"frameSize":[256,144],"frames":[)";
    for (int frame = 0; frame < 3; ++frame)
        text += (frame ? "," : "") + std::string(R"({"frameTime":)") + std::to_string(frame * 0.1) + R"(,"slots":[)" + slots + "]}";
    text += "]}";
    const PoseRecording recording = PoseRecording::Parse(text, "crowd.json");
    ASSERT_EQ(recording.frames.size(), 3u);
    EXPECT_EQ(recording.numOfPlayers, PoseRecording::maxPlayerSlots);
    for (const auto& frame : recording.frames) EXPECT_EQ(frame.slots.size(), 2u);
    EXPECT_EQ(recording.MakeDetection(2, 0.2)->NumOfPlayers(), 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "crowd.json: frame 0 has 10000 player slots; only the game's 2 are kept"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "player slots"), 1);
}

// A frame may bring its own size when the recording has none. That size isn't handed on: the
// second frame lacks one and is left out.
TEST(PoseRecordingTest, FrameSizeMayComePerFrame) {
    engine::testing::LogCapture log;
    const std::string nodes = Nodes(50);
    const std::string text = std::string(R"({"frames":[)") + R"({"frameTime":0,"frameSize":[144,256],"slots":[{"nodes":)" + nodes +
                             R"(}]},{"frameTime":0.1,"slots":[{"nodes":)" + nodes + R"(}]}]})";
    const PoseRecording recording = PoseRecording::Parse(text, "sized.json");
    ASSERT_EQ(recording.frames.size(), 1u);
    EXPECT_EQ(recording.frameSize, glm::vec2(144, 256));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "no \"frameSize\""), 1);
}

// Faults in the text as a whole throw, unlike faults in a single frame. A file that can't be
// opened throws as well.
TEST(PoseRecordingTest, TextsThatAreNoRecordingThrow) {
    for (const char* text : {"", "not json", "[1,2,3]", R"({"frameSize":[256,144]})", R"({"frames":{}})"})
        EXPECT_THROW(PoseRecording::Parse(text, "bad.json"), std::runtime_error) << text;
    EXPECT_THROW(PoseRecording::Load("/nonexistent/poses.json"), std::runtime_error);
}

// The pose keeps its slot number although slot 0 is empty, and its time is the argument, 12.5, not
// the recorded 0.
TEST(PoseRecordingTest, DetectionsAreFreshCopiesStampedWithTheGivenTime) {
    const std::string text = std::string(R"({"frameSize":[256,144],"frames":[{"frameTime":0,"slots":[null,{"nodes":)") + Nodes(80) +
                             "}]}]}";
    const PoseRecording recording = PoseRecording::Parse(text, "copy.json");
    const auto first = recording.MakeDetection(0, 12.5);
    const auto second = recording.MakeDetection(0, 13.0);
    ASSERT_EQ(first->NumOfPlayers(), 2);
    EXPECT_EQ(first->GetPlayerPose(0), nullptr);
    ASSERT_NE(first->GetPlayerPose(1), nullptr);
    EXPECT_EQ(first->GetPlayerPose(1)->playerIndex, 1);
    EXPECT_DOUBLE_EQ(first->GetPlayerPose(1)->frameTime, 12.5);
    EXPECT_EQ(first->frameSize, glm::vec2(256, 144));
    // Moves the first copy's chest from 80 to 130. The second detection and the recording must
    // still read 80, which shows that no pose is shared.
    first->GetPlayerPose(1)->pose->Chest().x += 50;
    EXPECT_EQ(second->GetPlayerPose(1)->pose->Chest().x, 80);
    EXPECT_EQ(recording.frames[0].slots[1]->Chest().x, 80);
}

}  // namespace
}  // namespace Lumo
