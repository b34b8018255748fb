/*
 * Builds small lossless clips on disk for the video tests and checks decoded pixels against the
 * colours that went in. WriteTestVideo paints one RGBA buffer per frame and hands it through a
 * callback to WriteTestClip, which converts, encodes and muxes it with FFmpeg. Paths come from
 * TempPath, whose static list deletes the files at process exit. Tests look up kColours by frame
 * index, so the index predicts the colour, and PixelNear leaves room for the rounding of the RGB
 * to YUV conversion and back.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine::testing {

using Rgb = std::array<uint8_t, 3>;

// A path in the temp folder unique to this process (test processes may run side by side),
// removed when the process ends.
inline std::string TempPath(const std::string& name) {
    // Lives as one static object for the whole process, even though the function is inline and
    // included by several test sources. A path is listed whether or not a file is ever created
    // there; the error_code overload keeps a missing file from throwing out of the destructor.
    struct Cleanup {
        std::vector<std::string> paths;
        ~Cleanup() {
            std::error_code ignored;
            for (const auto& path : paths) std::filesystem::remove(path, ignored);
        }
    };
    static Cleanup cleanup;
    // The same name asked for twice in one process gives the same path, so a second clip of that
    // name overwrites the first.
    auto path = (std::filesystem::temp_directory_path() / ("jh_video_" + std::to_string(getpid()) + "_" + name)).string();
    cleanup.paths.push_back(path);
    return path;
}

// Rows of one RGBA picture of a test clip; `stride` in bytes.
struct RgbaRows {
    // Borrowed from whoever supplies the picture, not owned.
    const uint8_t* data = nullptr;
    int stride = 0;
};

// Encodes `count` RGBA pictures of `width` x `height`, `picture(i)` giving the i-th (valid until the
// next call), as a lossless FFV1 clip in Matroska at `fps`; with `audioLevel` > 0 also a stereo
// 48 kHz float track of that constant level. Returns the path (see TempPath), empty on failure.
inline std::string WriteTestClip(const std::string& name, int width, int height, size_t count,
                                 const std::function<RgbaRows(size_t)>& picture, int fps = 10,
                                 float audioLevel = 0.0f) {
    auto path = TempPath(name + ".mkv");
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0) return {};
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = width;
    encoder->height = height;
    // 4:4:4 keeps a chroma sample for every pixel, so neighbouring pixels don't blend. FFV1 itself
    // loses nothing, which leaves the colour conversion as the source of error.
    encoder->pix_fmt = AV_PIX_FMT_YUV444P;
    // One tick is one frame, so a picture's pts is simply its number: at 10 fps, pts 3 means 0.3
    // s.
    encoder->time_base = AVRational{1, fps};
    encoder->framerate = AVRational{fps, 1};
    // Has to be set before the encoder opens, because that is when it decides where its setup data
    // goes.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
              avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    // Only a request: writing the header may replace it with the muxer's own time base, hence the
    // rescaling of every packet.
    stream->time_base = encoder->time_base;

    constexpr int kRate = 48000;
    AVStream* audioStream = nullptr;
    AVCodecContext* audio = nullptr;
    // The sound stream has to exist before the header is written, since the header lists the
    // streams.
    if (audioLevel > 0.0f) {
        const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_F32LE);
        audioStream = avformat_new_stream(format, nullptr);
        audio = avcodec_alloc_context3(pcm);
        audio->sample_fmt = AV_SAMPLE_FMT_FLT;
        audio->sample_rate = kRate;
        av_channel_layout_default(&audio->ch_layout, 2);
        audio->time_base = AVRational{1, kRate};
        ok = ok && avcodec_open2(audio, pcm, nullptr) >= 0 &&
             avcodec_parameters_from_context(audioStream->codecpar, audio) >= 0;
        audioStream->time_base = audio->time_base;
    }
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;

    AVFrame* frame = av_frame_alloc();
    // Format and size must be in place before av_frame_get_buffer, which works out the plane sizes
    // from them.
    frame->format = encoder->pix_fmt;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV444P,
                                        SWS_POINT, nullptr, nullptr, nullptr);
    AVPacket* packet = av_packet_alloc();
    // Takes out whatever packets the encoder has ready and stops when it wants more input or is
    // finished. The muxer takes over the packet's data on writing and leaves it blank, so one
    // packet serves both streams.
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            if (packet->duration == 0) packet->duration = 1;  // one frame, so the clip's length counts the last one
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (size_t i = 0; ok && i < count; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a private one before it is overwritten.
        av_frame_make_writable(frame);
        const RgbaRows rows = picture(i);
        const uint8_t* src[1] = {rows.data};
        int srcStride[1] = {rows.stride};
        sws_scale(scaler, src, srcStride, 0, height, frame->data, frame->linesize);
        frame->pts = static_cast<int64_t>(i);
        ok = avcodec_send_frame(encoder, frame) >= 0;
        drain();
        if (audio) {
            // One video frame's worth of sound.
            AVFrame* chunk = av_frame_alloc();
            chunk->format = AV_SAMPLE_FMT_FLT;
            chunk->sample_rate = kRate;
            // 48000 / 10 = 4800 samples per channel. The division is whole, so sound and picture
            // stay equally long for rates that divide 48000.
            chunk->nb_samples = kRate / fps;
            av_channel_layout_copy(&chunk->ch_layout, &audio->ch_layout);
            ok = ok && av_frame_get_buffer(chunk, 0) >= 0;
            float* samples = reinterpret_cast<float*>(chunk->data[0]);
            // The format is interleaved, so both channels sit in data[0], left and right in turn:
            // twice nb_samples floats.
            for (int k = 0; ok && k < chunk->nb_samples * 2; ++k) samples[k] = audioLevel;
            // Counted in samples: chunk 3 starts at 3 * 4800 = 14400, which is 0.3 s, the same
            // moment as picture 3.
            chunk->pts = static_cast<int64_t>(i) * chunk->nb_samples;
            ok = ok && avcodec_send_frame(audio, chunk) >= 0;
            while (avcodec_receive_packet(audio, packet) == 0) {
                av_packet_rescale_ts(packet, audio->time_base, audioStream->time_base);
                packet->stream_index = audioStream->index;
                av_interleaved_write_frame(format, packet);
            }
            av_frame_free(&chunk);
        }
    }
    // A null frame tells the encoder that no more input comes, so the drain after it also collects
    // packets held back until now. This must happen before the trailer.
    avcodec_send_frame(encoder, nullptr);
    drain();
    // Valid only once the header has been written, which `ok` implies here.
    if (ok) av_write_trailer(format);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avcodec_free_context(&audio);
    // Closing writes out the buffered bytes, so the file is complete before a test opens the
    // returned path. Freeing the format context would not close it.
    avio_closep(&format->pb);
    avformat_free_context(format);
    return ok ? path : std::string();
}

// One solid-colour frame per entry of `colours`, as WriteTestClip.
inline std::string WriteTestVideo(const std::string& name, const std::vector<Rgb>& colours, int fps = 10,
                                  int width = 64, int height = 48, float audioLevel = 0.0f) {
    // Reused for each picture, which is why the rows are valid only until the next call. The cast
    // makes the product size_t; 64 x 48 needs 12288 bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    auto picture = [&](size_t i) {
        for (size_t p = 0; p < rgba.size(); p += 4) {
            rgba[p] = colours[i][0];
            rgba[p + 1] = colours[i][1];
            rgba[p + 2] = colours[i][2];
            rgba[p + 3] = 255;
        }
        return RgbaRows{rgba.data(), width * 4};
    };
    return WriteTestClip(name, width, height, colours.size(), picture, fps, audioLevel);
}

// Colour of the pixel at (x, y) within `tolerance` per channel of `expected`, alpha opaque.
inline bool PixelNear(const std::vector<uint8_t>& rgba, int width, int x, int y, const Rgb& expected,
                      int tolerance = 6) {
    // (10, 10) at width 64 starts at byte (640 + 10) * 4 = 2600. The caller must keep x and y
    // inside the picture.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    for (int c = 0; c < 3; ++c) {
        // A difference equal to the tolerance still passes: with 6, a channel of 249 matches 255
        // and 248 does not.
        if (std::abs(static_cast<int>(p[c]) - expected[c]) > tolerance) return false;
    }
    return p[3] == 255;
}

// The entries differ from one another by far more than PixelNear's default tolerance, so a frame
// that is off by one shows as a wrong colour. Tests hard-code the length of ten, one second at 10
// fps.
inline const std::vector<Rgb> kColours = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255},
    {255, 0, 255}, {255, 255, 255}, {0, 0, 0}, {128, 64, 32}, {32, 128, 200},
};

}  // namespace engine::testing
