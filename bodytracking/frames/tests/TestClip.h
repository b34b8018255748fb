#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace Lumo::testing {

// Encodes the RGBA pictures (all of one size) as a lossless FFV1 clip in Matroska at `fps` into
// the temp folder; returns its path (removed when the process ends), empty on failure.
inline std::string WriteClip(const std::string& name, const std::vector<cv::Mat>& pictures, int fps = 10) {
    struct Cleanup {
        std::vector<std::string> paths;
        ~Cleanup() {
            std::error_code ignored;
            for (const auto& path : paths) std::filesystem::remove(path, ignored);
        }
    };
    static Cleanup cleanup;
    if (pictures.empty()) return {};
    const auto path =
        (std::filesystem::temp_directory_path() / ("jh_frames_" + std::to_string(getpid()) + "_" + name + ".mkv")).string();
    cleanup.paths.push_back(path);
    const int width = pictures[0].cols, height = pictures[0].rows;

    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "matroska", path.c_str()) < 0) return {};
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_YUV444P;
    encoder->time_base = AVRational{1, fps};
    encoder->framerate = AVRational{fps, 1};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    stream->time_base = encoder->time_base;
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;

    AVFrame* frame = av_frame_alloc();
    frame->format = encoder->pix_fmt;
    frame->width = width;
    frame->height = height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV444P, SWS_POINT,
                                        nullptr, nullptr, nullptr);
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            if (packet->duration == 0) packet->duration = 1;
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (size_t i = 0; ok && i < pictures.size(); ++i) {
        av_frame_make_writable(frame);
        const uint8_t* src[1] = {pictures[i].data};
        int srcStride[1] = {static_cast<int>(pictures[i].step[0])};
        sws_scale(scaler, src, srcStride, 0, height, frame->data, frame->linesize);
        frame->pts = static_cast<int64_t>(i);
        ok = avcodec_send_frame(encoder, frame) >= 0;
        drain();
    }
    avcodec_send_frame(encoder, nullptr);
    drain();
    if (ok) av_write_trailer(format);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avio_closep(&format->pb);
    avformat_free_context(format);
    return ok ? path : std::string();
}

}  // namespace Lumo::testing
