/*
 * Runs VideoDecoder, and VideoFrameQueue on top of it, against clips generated from kColours. Each
 * test writes its own clip, then compares frame indices and pixels with the colours it was made
 * from, since index and colour must agree. Sources that cannot be opened are expected to fail with
 * one logged error and leave the decoder closed.
 */
#include "engine/testing/LogCapture.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoFrameQueue.h"
#include "engine/video/tests/TestVideo.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine::testing {
namespace {

TEST(VideoDecoderTest, GeneratedVideoDecodesFrameByFrameWithTheRightCountAndColours) {
    std::string path = WriteTestVideo("colours", kColours);
    ASSERT_FALSE(path.empty());
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(path));
    // The size and rate are WriteTestVideo's defaults, and the count is the length of kColours.
    EXPECT_EQ(decoder.width(), 64);
    EXPECT_EQ(decoder.height(), 48);
    EXPECT_DOUBLE_EQ(decoder.frameRate(), 10.0);
    EXPECT_EQ(decoder.frameCount(), 10);

    VideoFrame frame;
    int count = 0;
    while (decoder.ReadFrame(frame)) {
        // Ends the test before kColours is read past its end, should the decoder give too many
        // frames.
        ASSERT_LT(count, 10);
        EXPECT_EQ(frame.index, count);
        EXPECT_NEAR(frame.time, count * 0.1, 1e-6);
        ASSERT_EQ(frame.rgba.size(), 64u * 48u * 4u);
        // Both extreme corners and an inner point: (63, 47) is the last pixel of the buffer, where
        // missing rows or row padding would show.
        for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{32, 20}}) {
            EXPECT_TRUE(PixelNear(frame.rgba, frame.width, x, y, kColours[count]))
                << "frame " << count << " at " << x << "," << y;
        }
        ++count;
    }
    EXPECT_EQ(count, 10);
    EXPECT_FALSE(decoder.ReadFrame(frame)) << "stays at the end";
}

TEST(VideoDecoderTest, SeekToFrameReturnsThatFrameNext) {
    std::string path = WriteTestVideo("seek", kColours);
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(path));
    VideoFrame frame;
    // Covers a jump forward, one back, the last frame and the first.
    for (int64_t target : {7, 2, 9, 0}) {
        ASSERT_TRUE(decoder.SeekToFrame(target)) << target;
        ASSERT_TRUE(decoder.ReadFrame(frame));
        EXPECT_EQ(frame.index, target);
        EXPECT_TRUE(PixelNear(frame.rgba, frame.width, 10, 10, kColours[target])) << target;
    }
    ASSERT_TRUE(decoder.ReadFrame(frame));
    EXPECT_EQ(frame.index, 1) << "decoding goes on after the seek";
}

TEST(VideoFrameQueueTest, DecodesAheadInOrderAndSeeksAnywhereEvenAfterTheEnd) {
    // Opened before it is handed over, because the queue takes ownership of the decoder.
    auto decoder = std::make_unique<VideoDecoder>();
    ASSERT_TRUE(decoder->Open(WriteTestVideo("queue", kColours)));
    VideoFrameQueue queue(std::move(decoder));
    EXPECT_EQ(queue.frameCount(), 10);
    VideoFrame frame;
    std::vector<int64_t> seen;
    // The count is tested first, so no third frame is taken from the queue.
    for (int i = 0; i < 2 && queue.Next(frame); ++i) seen.push_back(frame.index);
    ASSERT_TRUE(queue.SeekToFrame(8));  // frames decoded ahead are dropped
    while (queue.Next(frame)) seen.push_back(frame.index);
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 8, 9}));
    // Next has just returned false at the end of the clip, so this seek has to bring the queue
    // back to work.
    ASSERT_TRUE(queue.SeekToFrame(3));
    ASSERT_TRUE(queue.Next(frame));
    EXPECT_EQ(frame.index, 3);
    EXPECT_TRUE(PixelNear(frame.rgba, frame.width, 1, 1, kColours[3]));
}  // destroyed with the worker waiting on a full queue

TEST(VideoDecoderTest, UnreadableSourcesAreRefusedWithALoggedError) {
    auto text = TempPath("not_video.mp4");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the decoder tries it.
    std::ofstream(text) << "no video in here";
    auto empty = TempPath("empty.mkv");
    std::ofstream(empty).close();
    struct Case {
        const char* name;
        std::string url;
    };
    // TempPath only names a file, so the "missing" case points at nothing. The last case wraps an
    // existing file in another FFmpeg protocol and must be refused too.
    const Case cases[] = {
        {"missing", TempPath("missing.mkv")},
        {"text", text},
        {"empty", empty},
        {"empty url", ""},
        {"protocol not allowed", "subfile,,start,0,end,0,,:" + text},
    };
    for (const auto& c : cases) {
        // Made anew for each case and before Open, so the expected count of 1 belongs to this case
        // alone.
        LogCapture log;
        VideoDecoder decoder;
        EXPECT_FALSE(decoder.Open(c.url)) << c.name;
        EXPECT_FALSE(decoder.isOpen()) << c.name;
        EXPECT_EQ(log.Count(LogLevel::Error, "VideoDecoder: cannot open '" + c.url + "'"), 1) << c.name;
        VideoFrame frame;
        // Reading after a failed Open must return false.
        EXPECT_FALSE(decoder.ReadFrame(frame)) << c.name;
    }
}

}  // namespace
}  // namespace engine::testing
