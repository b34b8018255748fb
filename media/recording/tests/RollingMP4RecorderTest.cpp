#include "media/recording/RollingMP4Recorder.h"

#include "engine/testing/TestEngine.h"
#include "platform/recording/FixedIntervalClock.h"
#include "platform/recording/RealtimeClock.h"
#include "platform/recording/tests/WaitFor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;
constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kExpiry = 180 * kSecond;
constexpr int64_t kSpawn = 90 * kSecond;

// A writer that logs its commits and writes a small file of its own at creation.
class LoggingWriter : public platform::MediaWriter {
public:
    LoggingWriter(int id, fs::path file) : id(id), file(std::move(file)) { std::ofstream(this->file) << "writer"; }
    std::pair<int, int> frameSize() const override { return {1, 1}; }
    void CommitFrame(const std::vector<uint8_t>& p, int64_t t) override { CommitFrame(p.data(), t); }
    void CommitFrame(const uint8_t*, int64_t t) override {
        if (failFrames) throw std::runtime_error("writer " + std::to_string(id) + " broke");
        std::lock_guard lock(mutex);
        frames.push_back(t);
    }
    void CommitFrameShared(std::shared_ptr<const std::vector<uint8_t>> pixels, bool, int64_t t) override {
        std::lock_guard lock(mutex);
        frames.push_back(t);
        shared.push_back(std::move(pixels));
    }
    void CommitSamples(const std::vector<float>& s, int64_t t) override { CommitSamples(s.data(), static_cast<int>(s.size()), t); }
    void CommitSamples(const float*, int, int64_t t) override {
        std::lock_guard lock(mutex);
        samples.push_back(t);
    }
    engine::Task<std::string> FinishWriting() override {
        finished = true;
        co_return file.string();
    }

    const int id;
    const fs::path file;
    bool failFrames = false;
    bool finished = false;
    std::mutex mutex;
    std::vector<int64_t> frames;
    std::vector<int64_t> samples;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> shared;
};

class RollingMP4RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("jh_rolling_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::unique_ptr<RollingMP4Recorder> Make(std::shared_ptr<platform::IClock> clock, int64_t expiry = kExpiry,
                                             int64_t spawn = kSpawn) {
        return std::make_unique<RollingMP4Recorder>(
            1, 1, 10.0f, std::move(clock), 48000, 2, 1000, 2, 96000, expiry, spawn,
            [this](const RollingMP4Recorder&) {
                auto writer = std::make_shared<LoggingWriter>(static_cast<int>(writers.size()),
                                                              folder / ("w" + std::to_string(writers.size()) + ".mp4"));
                writers.push_back(writer);
                return writer;
            });
    }

    // Frames at 10 fps up to `seconds` on a fixed-interval clock.
    static void CommitFrames(RollingMP4Recorder& recorder, double seconds) {
        const uint8_t pixel[4] = {};
        const int frames = static_cast<int>(seconds * 10 + 0.5);
        for (int i = 0; i < frames; ++i) recorder.CommitFrame(pixel, -1);
    }

    engine::testing::TestEngine test;
    fs::path folder;
    std::vector<std::shared_ptr<LoggingWriter>> writers;
    LoggingWriter* resultWriter = nullptr;
};

// The rolling table with expiry 180 s and spawn interval 90 s: which writers are live at the stop,
// which one is the result, and that every other writer's file is deleted once it is finished.
TEST_F(RollingMP4RecorderTest, TheWritersLiveAtAStopAndTheResult) {
    struct Case {
        const char* name;
        double stopSeconds;
        std::vector<int64_t> liveStarts;  // creation times at the stop, oldest first
        int resultId;
    };
    const Case cases[] = {
        {"below 90 s: the first writer only", 60.0, {0}, 0},
        {"just after a spawn: the first is the result", 90.1, {0, 90 * kSecond}, 0},
        {"between 90 and 180 s: the whole recording", 150.0, {0, 90 * kSecond}, 0},
        {"at 180 s: briefly three", 180.1, {0, 90 * kSecond, 180 * kSecond}, 0},
        {"above 180 s: the last 90 to 180 s", 200.0, {90 * kSecond, 180 * kSecond}, 1},
        {"above 270 s", 300.0, {180 * kSecond, 270 * kSecond}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writers.clear();
        auto clock = std::make_shared<platform::FixedIntervalClock>(10.0);
        auto recorder = Make(clock);
        CommitFrames(*recorder, c.stopSeconds);
        EXPECT_EQ(recorder->entryCreationTimes(), c.liveStarts);
        resultWriter = writers[static_cast<size_t>(c.resultId)].get();
        engine::Task<std::string> finish = recorder->FinishWriting();
        ASSERT_TRUE(finish.IsCompleted());
        EXPECT_EQ(finish.Result(), resultWriter->file.string());
        EXPECT_TRUE(recorder->entryCreationTimes().empty());
        EXPECT_EQ(recorder->nextSpawnTime(), RollingMP4Recorder::kUnlimited);
        platform::testing::WaitFor(recorder->WhenBackgroundFinished());
        for (const auto& w : writers) {
            EXPECT_TRUE(w->finished) << "writer " << w->id;
            EXPECT_EQ(fs::exists(w->file), w.get() == resultWriter) << "writer " << w->id << ": only the result stays";
        }
        // The result covers its own start to the stop, one frame interval apart from 0.
        ASSERT_FALSE(resultWriter->frames.empty());
        EXPECT_EQ(resultWriter->frames.front(), 0);
        for (size_t i = 1; i < resultWriter->frames.size(); ++i) {
            ASSERT_EQ(resultWriter->frames[i] - resultWriter->frames[i - 1], clock->interval());
        }
        const double covered = static_cast<double>(resultWriter->frames.size()) / 10.0;
        EXPECT_LE(covered, 180.1);
        if (c.stopSeconds > 180.1) {
            EXPECT_GE(covered, 90.0);
        }
    }
}

TEST_F(RollingMP4RecorderTest, UnlimitedLimitsKeepOneWriterForTheWholeRecording) {
    auto recorder = Make(std::make_shared<platform::FixedIntervalClock>(10.0), RollingMP4Recorder::kUnlimited,
                         RollingMP4Recorder::kUnlimited);
    CommitFrames(*recorder, 400.0);
    EXPECT_EQ(writers.size(), 1u);
    EXPECT_EQ(writers[0]->frames.size(), 4000u);
}

// A clock jump past several spawn times starts one writer per commit, each stamped with the time
// of its own commit; a writer started by a sample commit gets its first frame at the next frame.
TEST_F(RollingMP4RecorderTest, AClockJumpStartsOneWriterPerCommit) {
    int64_t now = 0;
    auto clock = std::make_shared<platform::RealtimeClock>([&] { return now; });
    auto recorder = Make(clock, 1000 * kSecond, kSpawn);
    const uint8_t pixel[4] = {};
    const float sample[2] = {};
    recorder->CommitFrame(pixel, 0);
    now = 300 * kSecond;
    recorder->CommitSamples(sample, 2, 0);
    EXPECT_EQ(recorder->entryCreationTimes(), (std::vector<int64_t>{0, 300 * kSecond}));
    EXPECT_TRUE(writers[1]->frames.empty());
    EXPECT_EQ(writers[1]->samples, (std::vector<int64_t>{0}));
    now += kSecond;
    recorder->CommitFrame(pixel, 0);
    EXPECT_EQ(recorder->entryCreationTimes(), (std::vector<int64_t>{0, 300 * kSecond, 301 * kSecond}));
    EXPECT_EQ(writers[1]->frames, (std::vector<int64_t>{kSecond}));
    EXPECT_EQ(writers[2]->frames, (std::vector<int64_t>{0}));
    EXPECT_EQ(recorder->nextSpawnTime(), 270 * kSecond) << "nominal spawn times stay one interval apart";
}

// A writer that fails a frame stops that commit for the writers behind it, the failure reaches
// the committer and the fixed-interval clock does not tick for that frame.
TEST_F(RollingMP4RecorderTest, AFailingWriterStopsTheCommitAndTheTick) {
    auto clock = std::make_shared<platform::FixedIntervalClock>(10.0);
    auto recorder = Make(clock);
    CommitFrames(*recorder, 91.0);
    ASSERT_EQ(writers.size(), 2u);
    const size_t secondBefore = writers[1]->frames.size();
    const int64_t before = clock->timestamp();
    writers[0]->failFrames = true;
    const uint8_t pixel[4] = {};
    EXPECT_THROW(recorder->CommitFrame(pixel, 0), std::runtime_error);
    EXPECT_EQ(writers[1]->frames.size(), secondBefore);
    EXPECT_EQ(clock->timestamp(), before);
}

// A shared picture reaches every writer as the one buffer, each with its own stamp, and ticks the
// clock once; a buffer of the wrong size reaches none.
TEST_F(RollingMP4RecorderTest, ASharedPictureGoesToEveryWriterUncopied) {
    auto clock = std::make_shared<platform::FixedIntervalClock>(10.0);
    auto recorder = Make(clock);
    CommitFrames(*recorder, 91.0);
    ASSERT_EQ(writers.size(), 2u);
    const int64_t before = clock->timestamp();
    auto picture = std::make_shared<const std::vector<uint8_t>>(4, 7);
    recorder->CommitFrameShared(picture, true, -1);
    EXPECT_EQ(clock->timestamp(), before + clock->interval());
    for (const auto& writer : writers) {
        ASSERT_EQ(writer->shared.size(), 1u) << writer->id;
        EXPECT_EQ(writer->shared[0], picture) << writer->id;
    }
    EXPECT_EQ(writers[0]->frames.back() - writers[1]->frames.back(), recorder->entryCreationTimes()[1]);
    EXPECT_THROW(recorder->CommitFrameShared(std::make_shared<const std::vector<uint8_t>>(8), true, -1), std::invalid_argument);
    EXPECT_EQ(writers[0]->shared.size(), 1u);
}

TEST_F(RollingMP4RecorderTest, ASecondFinishFails) {
    auto recorder = Make(std::make_shared<platform::FixedIntervalClock>(10.0));
    CommitFrames(*recorder, 1.0);
    recorder->FinishWriting();
    EXPECT_THROW(recorder->FinishWriting(), std::logic_error);
    const uint8_t pixel[4] = {};
    recorder->CommitFrame(pixel, 0);
    EXPECT_EQ(writers.size(), 1u) << "a finished recorder starts no writer";
}

}  // namespace
}  // namespace Fizzmoor::Common
