/*
 * Encodes a small clip with FFmpeg, so that a test can play a real MP4 with a known frame count
 * and rate. Each grey frame goes to the encoder, finished packets are moved to the muxer's time
 * scale and written, and a last flush precedes the trailer. The caller owns the file at the path;
 * the FFmpeg objects are freed before returning.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace Fizzmoor::Common::testing {

// Writes `count` frames of `width` x `height` (even) at `fps` as an MPEG-4 video in an MP4 file at
// `path`: frame i is a grey of level (i * 8) % 256, so frames differ. True when written.
inline bool WriteMp4Clip(const std::string& path, int width, int height, int count, int fps) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = codec ? avformat_new_stream(format, nullptr) : nullptr;
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    // From here `ok` carries the first setup failure forward: later steps are skipped, but control
    // still reaches the frees at the end.
    bool ok = stream && encoder;
    if (ok) {
        encoder->width = width;
        encoder->height = height;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one frame, so a frame's index serves as its pts: at 10 fps, frame 15 is
        // shown at 1.5 s.
        encoder->time_base = AVRational{1, fps};
        encoder->framerate = AVRational{fps, 1};
        encoder->gop_size = 5;
        encoder->bit_rate = 400000;
        // MP4 keeps the codec headers in the container, so the flag must be set before the encoder
        // opens and its parameters are copied to the stream.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
    }
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    const auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0) {
            // Writing the header may change the stream's time base, so encoder ticks can't be used
            // as they are.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(format, packet);
        }
    };
    for (int i = 0; ok && i < count; ++i) {
        // The encoder may still hold a reference to this buffer from the previous send.
        av_frame_make_writable(frame);
        const uint8_t level = static_cast<uint8_t>((i * 8) % 256);
        // Rows are `linesize` bytes apart, which padding can make larger than `width`.
        for (int y = 0; y < height; ++y) std::fill_n(frame->data[0] + y * frame->linesize[0], width, level);
        for (int y = 0; y < height / 2; ++y) {
            // 4:2:0 chroma planes have half the width and height; 128 is neutral, which leaves
            // pure grey.
            std::fill_n(frame->data[1] + y * frame->linesize[1], width / 2, uint8_t{128});
            std::fill_n(frame->data[2] + y * frame->linesize[2], width / 2, uint8_t{128});
        }
        frame->pts = i;
        ok = avcodec_send_frame(encoder, frame) >= 0;
        drain();
    }
    if (encoder) {
        // A null frame flushes the packets the encoder still holds back.
        avcodec_send_frame(encoder, nullptr);
        drain();
    }
    if (ok) ok = av_write_trailer(format) >= 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    if (format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

}  // namespace Fizzmoor::Common::testing
