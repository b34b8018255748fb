#include "platform/recording/MP4Writer.h"
#include "platform/recording/tests/Ffprobe.h"
#include "platform/recording/tests/WaitFor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::Probe;
using testing::WaitFor;

constexpr int64_t kSecond = 1'000'000'000;

class MP4WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("jh_mp4_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    MP4Writer::Options InFolder() const {
        MP4Writer::Options options;
        options.folder = folder;
        return options;
    }

    // A moving gradient so that the encoder has something to code.
    static std::vector<uint8_t> Picture(int width, int height, int index) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
                p[0] = static_cast<uint8_t>(x + index * 4);
                p[1] = static_cast<uint8_t>(y * 2);
                p[2] = static_cast<uint8_t>(index * 8);
                p[3] = 255;
            }
        }
        return rgba;
    }

    // `frames` pictures one frame apart and the matching tone, as a game would commit them.
    static void Record(MP4Writer& writer, int width, int height, int frames, float fps, int rate, int channels) {
        const int blockFrames = rate / static_cast<int>(fps);
        std::vector<float> block(static_cast<size_t>(blockFrames) * channels);
        int64_t sample = 0;
        for (int i = 0; i < frames; ++i) {
            const int64_t t = static_cast<int64_t>(std::llround(i * 1e9 / fps));
            writer.CommitFrame(Picture(width, height, i), t);
            if (rate > 0) {
                for (int f = 0; f < blockFrames; ++f, ++sample) {
                    for (int c = 0; c < channels; ++c) block[static_cast<size_t>(f * channels + c)] = 0.3f * std::sin(sample * 0.05f);
                }
                writer.CommitSamples(block, t);
            }
        }
    }

    size_t FilesInFolder() const { return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())); }

    fs::path folder;
};

TEST_F(MP4WriterTest, WritesH264AndAacThatFfprobeReadsBack) {
    MP4Writer::Options options = InFolder();
    options.maxQueuedFrames = 64;  // the test commits faster than real time
    auto writer = std::make_shared<MP4Writer>(320, 180, 30.0f, 48000, 2, 400000, 2, 96000, options);
    const std::string name = fs::path(writer->path()).filename().string();
    EXPECT_EQ(name.rfind("recording_", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("recording_2024_01_31_23_59_59_999.mp4").size()) << name;
    Record(*writer, 320, 180, 45, 30.0f, 48000, 2);
    std::string path = WaitFor(writer->FinishWriting());
    EXPECT_EQ(path, writer->path());
    EXPECT_EQ(writer->droppedFrames(), 0);
    auto probe = Probe(path);
    EXPECT_EQ(probe["video_codec"], "h264");
    EXPECT_EQ(probe["width"], "320");
    EXPECT_EQ(probe["height"], "180");
    EXPECT_EQ(probe["r_frame_rate"], "30/1");
    EXPECT_EQ(probe["nb_read_frames"], "45");
    EXPECT_EQ(probe["audio_codec"], "aac");
    EXPECT_EQ(probe["sample_rate"], "48000");
    EXPECT_EQ(probe["channels"], "2");
    EXPECT_NEAR(testing::Duration(probe), 1.5, 1.0 / 30.0) << "45 frames at 30 fps";
}

// Pictures go on the frame grid: a late one takes the next slot, one too early is skipped, and a
// pause in the stamps leaves a gap of the same length.
TEST_F(MP4WriterTest, PicturesFollowTheirTimestampsOnTheFrameGrid) {
    auto writer = std::make_shared<MP4Writer>(64, 64, 10.0f, 0, 0, 100000, 2, 0, InFolder());
    const std::vector<int64_t> stamps = {0, kSecond / 10 + kSecond / 40, kSecond / 10 + kSecond / 30, 2 * kSecond};
    for (size_t i = 0; i < stamps.size(); ++i) writer->CommitFrame(Picture(64, 64, static_cast<int>(i)), stamps[i]);
    std::string path = WaitFor(writer->FinishWriting());
    EXPECT_EQ(writer->encodedFrames(), 4) << "the third picture takes slot 2, within a frame of its time";
    auto probe = Probe(path);
    EXPECT_EQ(probe["audio_codec"], "") << "no sound settings, no audio stream";
    EXPECT_NEAR(testing::Duration(probe), 2.1, 0.1 + 1e-6) << "the last picture at 2 s";
}

// The first picture of a video as RGB rows top-down (ffmpeg decodes it).
std::vector<uint8_t> FirstPictureRgb(const std::string& path, int width, int height) {
    const std::string command = "ffmpeg -v error -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    const size_t read = fread(rgb.data(), 1, rgb.size(), pipe);
    pclose(pipe);
    if (read != rgb.size()) return {};
    return rgb;
}

// A shared picture is queued as it is, not copied: the committer's buffer is free again once the
// picture is encoded, and bottom-up rows come out upright.
TEST_F(MP4WriterTest, ASharedPictureIsKeptUntilEncodedAndComesOutUpright) {
    auto writer = std::make_shared<MP4Writer>(64, 64, 10.0f, 0, 0, 400000, 2, 0, InFolder());
    // Bottom-up: the rows first in memory are the picture's lower half, black; the upper half white.
    auto picture = std::make_shared<std::vector<uint8_t>>(64u * 64u * 4u, 255);
    for (size_t i = 0; i < 64u * 32u; ++i) std::fill_n(picture->begin() + static_cast<std::ptrdiff_t>(i * 4), 3, 0);
    for (int i = 0; i < 3; ++i) writer->CommitFrameShared(picture, true, i * kSecond / 10);
    EXPECT_THROW(writer->CommitFrameShared(std::make_shared<std::vector<uint8_t>>(16), true, 0), std::invalid_argument);
    writer->WaitUntilEncoded();
    EXPECT_EQ(picture.use_count(), 1) << "the writer holds the buffer no longer";
    const std::string path = WaitFor(writer->FinishWriting());
    EXPECT_EQ(writer->encodedFrames(), 3);
    const std::vector<uint8_t> rgb = FirstPictureRgb(path, 64, 64);
    ASSERT_FALSE(rgb.empty());
    const size_t top = (4u * 64u + 32u) * 3u, bottom = (60u * 64u + 32u) * 3u;
    EXPECT_GT(rgb[top], 200) << "white at the top";
    EXPECT_LT(rgb[bottom], 55) << "black at the bottom";
}

// Colours come out as they went in, where they went in: four quadrants of different colours,
// committed with rows top-down and bottom-up, decoded by ffmpeg.
TEST_F(MP4WriterTest, ColoursComeOutInTheirPlacesTopDownAndBottomUp) {
    constexpr int kSize = 64;
    struct Rgb {
        uint8_t r, g, b;
    };
    // Upper left, upper right, lower left, lower right, as the picture is seen.
    const Rgb quadrants[4] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 220}, {230, 220, 60}};
    auto at = [&](int x, int y) { return quadrants[(y < kSize / 2 ? 0 : 2) + (x < kSize / 2 ? 0 : 1)]; };
    for (const bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up rows" : "top-down rows");
        auto picture = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(kSize) * kSize * 4);
        for (int row = 0; row < kSize; ++row) {
            const int y = bottomUp ? kSize - 1 - row : row;  // the picture's row held in memory row `row`
            for (int x = 0; x < kSize; ++x) {
                const Rgb c = at(x, y);
                uint8_t* p = &(*picture)[(static_cast<size_t>(row) * kSize + x) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
            }
        }
        auto writer = std::make_shared<MP4Writer>(kSize, kSize, 10.0f, 0, 0, 2000000, 2, 0, InFolder());
        for (int i = 0; i < 3; ++i) writer->CommitFrameShared(picture, bottomUp, i * kSecond / 10);
        const std::string path = WaitFor(writer->FinishWriting());
        const std::vector<uint8_t> rgb = FirstPictureRgb(path, kSize, kSize);
        ASSERT_FALSE(rgb.empty());
        for (const auto [x, y] : {std::pair{16, 16}, {48, 16}, {16, 48}, {48, 48}}) {
            const Rgb want = at(x, y);
            const uint8_t* got = &rgb[(static_cast<size_t>(y) * kSize + x) * 3];
            EXPECT_NEAR(got[0], want.r, 24) << "red at " << x << "," << y;
            EXPECT_NEAR(got[1], want.g, 24) << "green at " << x << "," << y;
            EXPECT_NEAR(got[2], want.b, 24) << "blue at " << x << "," << y;
        }
    }
}

struct FailureCase {
    const char* name;
    int width;
    std::function<MP4Writer::Options(const fs::path&)> options;
    bool commitPictures;
};

// Bad input: each ends with a failed finish, a logged cause and no file left behind.
TEST_F(MP4WriterTest, FailuresLeaveNoFileAndFailTheFinish) {
    const FailureCase cases[] = {
        {"folder under a plain file", 320,
         [](const fs::path& dir) {
             std::ofstream(dir / "plain").put('x');
             MP4Writer::Options o;
             o.folder = dir / "plain" / "sub";
             return o;
         },
         true},
        {"an odd width, which 4:2:0 pictures cannot have", 321,
         [](const fs::path& dir) {
             MP4Writer::Options o;
             o.folder = dir;
             return o;
         },
         true},
        {"unknown encoder", 320,
         [](const fs::path& dir) {
             MP4Writer::Options o;
             o.folder = dir;
             o.videoEncoder = "no-such-encoder";
             return o;
         },
         true},
        {"finished before the first picture", 320,
         [](const fs::path& dir) {
             MP4Writer::Options o;
             o.folder = dir;
             return o;
         },
         false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        auto writer = std::make_shared<MP4Writer>(c.width, 180, 30.0f, 48000, 2, 400000, 2, 96000, c.options(folder));
        if (c.commitPictures) {
            try {
                Record(*writer, c.width, 180, 3, 30.0f, 48000, 2);
            } catch (const std::runtime_error&) {
                // A commit after the failure reports it: also a correct outcome.
            }
        }
        EXPECT_THROW(WaitFor(writer->FinishWriting()), std::runtime_error);
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() == ".mp4") left.push_back(entry.path().string());
        }
        EXPECT_TRUE(left.empty()) << left.front();
        if (c.commitPictures) {
            EXPECT_FALSE(writer->error().empty());
        }
    }
}

TEST_F(MP4WriterTest, AFinishWithoutPicturesSaysNothingWasRecorded) {
    auto writer = std::make_shared<MP4Writer>(320, 180, 30.0f, 0, 0, 400000, 2, 0, InFolder());
    EXPECT_THROW(WaitFor(writer->FinishWriting()), NothingRecordedError);
    EXPECT_EQ(FilesInFolder(), 0u);
}

// Runs in a child process: may write only a small file (the kernel refuses the rest, as a full
// disk would). Exits 0 when the recording failed and its file is gone.
void RecordOntoAFullDisk(const fs::path& dir) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = 64 * 1024;
    limit.rlim_max = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    MP4Writer::Options options;
    options.folder = dir;
    options.maxQueuedFrames = 1000;
    auto writer = std::make_shared<MP4Writer>(320, 180, 30.0f, 0, 0, 4000000, 2, 0, options);
    std::mt19937 noise(7);
    std::vector<uint8_t> rgba(320 * 180 * 4);
    bool failed = false;
    for (int i = 0; i < 90 && !failed; ++i) {
        for (auto& b : rgba) b = static_cast<uint8_t>(noise());
        try {
            writer->CommitFrame(rgba, static_cast<int64_t>(i) * kSecond / 30);
        } catch (const std::runtime_error&) {
            failed = true;
        }
    }
    try {
        WaitFor(writer->FinishWriting());
    } catch (const std::runtime_error&) {
        failed = true;
    }
    const bool gone = !fs::exists(writer->path());
    // The exit skips the fixture's tear-down, and this process made its own folder.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    std::exit(failed && gone ? 0 : 1);
}

TEST_F(MP4WriterTest, AFullDiskFailsTheRecordingAndRemovesTheFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RecordOntoAFullDisk(folder), ::testing::ExitedWithCode(0), "");
}

// The queue is bounded: pictures committed faster than they are encoded are dropped and counted.
TEST_F(MP4WriterTest, PicturesBeyondTheQueueAreDroppedAndCounted) {
    MP4Writer::Options options = InFolder();
    options.maxQueuedFrames = 2;
    options.preset = "slow";
    auto writer = std::make_shared<MP4Writer>(640, 360, 30.0f, 0, 0, 1000000, 2, 0, options);
    const std::vector<uint8_t> picture = Picture(640, 360, 1);
    constexpr int kCommits = 60;
    for (int i = 0; i < kCommits; ++i) writer->CommitFrame(picture, static_cast<int64_t>(i) * kSecond / 30);
    std::string path = WaitFor(writer->FinishWriting());
    EXPECT_EQ(writer->committedFrames() + writer->droppedFrames(), kCommits);
    EXPECT_EQ(writer->encodedFrames(), writer->committedFrames());
    EXPECT_EQ(Probe(path)["nb_read_frames"], std::to_string(writer->encodedFrames()));
}

// Files a writer left unfinished (a crashed run) go at the next start; a young writer file may
// be another running app's and stays, as does everything that is not a writer's file.
TEST_F(MP4WriterTest, StaleWriterFilesOfAnEarlierRunAreDeleted) {
    const fs::file_time_type now = fs::file_time_type::clock::now();
    struct Case {
        const char* name;
        std::chrono::seconds age;
        bool deleted;
    };
    const Case cases[] = {
        {"recording_2026_12_27_03_10_00_123.mp4", std::chrono::hours(5), true},
        {"recording_2026_12_27_03_10_00_123_7.mp4", std::chrono::minutes(11), true},
        {"recording_2026_12_27_04_59_59_999.mp4", std::chrono::minutes(9), false},
        {"recording_20261227_031000_720p.mp4", std::chrono::hours(5), false},
        {"recording_2026_12_27_03_10_00_123.mp4.jpg", std::chrono::hours(5), false},
        {"recording_notes.mp4", std::chrono::hours(5), false},
        {"local_abc_720p.mp4", std::chrono::hours(5), false},
    };
    for (const Case& c : cases) {
        std::ofstream(folder / c.name) << "x";
        fs::last_write_time(folder / c.name, now - c.age);
    }
    fs::create_directories(folder / "recording_2026_12_27_03_10_00_124.mp4");
    fs::last_write_time(folder / "recording_2026_12_27_03_10_00_124.mp4", now - std::chrono::hours(5));

    EXPECT_EQ(MP4Writer::DeleteStaleFiles(folder, now), 2);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(folder / c.name), !c.deleted) << c.name;
    EXPECT_TRUE(fs::is_directory(folder / "recording_2026_12_27_03_10_00_124.mp4")) << "folders are never deleted";
    EXPECT_EQ(MP4Writer::DeleteStaleFiles(folder / "missing", now), 0);
}

// The name a writer reserves is one the clean-up recognises.
TEST_F(MP4WriterTest, AWritersOwnFileNameIsRecognised) {
    MP4Writer writer(64, 36, 30.0f, 48000, 2, 100000, 60, 64000, InFolder());
    ASSERT_FALSE(writer.path().empty());
    EXPECT_TRUE(MP4Writer::IsWriterFileName(fs::path(writer.path()).filename().string())) << writer.path();
    EXPECT_EQ(MP4Writer::DeleteStaleFiles(folder, fs::file_time_type::clock::now()), 0) << "a live writer's file stays";
    EXPECT_TRUE(fs::exists(writer.path()));
}

}  // namespace
}  // namespace platform
