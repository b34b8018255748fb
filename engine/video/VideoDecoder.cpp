/*
 * Demuxes a media source with FFmpeg, turns its video into RGBA pictures and hands converted sound
 * to a callback along the way. Open builds the whole chain in a local Impl and installs it only on
 * success, so a failed open leaves the decoder closed. ReadFrame lets Decode feed packets to the
 * codecs and Convert produce the picture, while sound packets met on the way go through DrainAudio
 * to the sink. SeekToFrame jumps to an earlier point, reads forward through the same path and
 * parks the matching picture for the next ReadFrame.
 */
#include "engine/video/VideoDecoder.h"

#include "engine/base/Log.h"

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <limits>
#include <vector>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Larger pictures are refused before any buffer is made for them.
constexpr int kMaxDimension = 8192;
// Only local files and plain web addresses; FFmpeg's other protocols (pipes, concatenation,
// sub-files, ...) are not for sources named by data.
constexpr const char* kProtocols = "file,http,https,tcp,tls,crypto";

// av_strerror fills the buffer with a generic text even for a code it does not know, so its result
// needs no check.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

}  // namespace

// Owns the FFmpeg objects of one open source. The pointers start null and the free functions in
// the destructor accept null, so an Impl abandoned halfway through Open releases just what it had
// acquired.
struct VideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    double fps = 25.0;
    int64_t count = 0;
    double seconds = 0.0;
    // Set once the codecs were told that no more input comes. From then on Decode only collects
    // the frames the video codec still holds, until a seek clears the flag.
    bool flushed = false;
    int64_t nextIndex = 0;  // for streams without timestamps
    // A frame decoded by a seek, handed out by the next read.
    bool hasPending = false;
    VideoFrame pending;

    // The audio track, when decoded.
    int audioStream = -1;
    AVCodecContext* audioCodec = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* audioFrame = nullptr;
    int audioChannels = 0;
    AudioSink audioSink;
    // Negative infinity until the first seek, so a frame with a timestamp passes however early it
    // is.
    double audioFrom = -std::numeric_limits<double>::infinity();  // seconds; earlier sound is dropped
    std::vector<float> audioBuffer;

    ~Impl() {
        swr_free(&resampler);
        av_frame_free(&audioFrame);
        avcodec_free_context(&audioCodec);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Turns the picture in `frame` into RGBA of the same size and works out its time and index.
    // False leaves `nextIndex` as it was.
    bool Convert(VideoFrame& out) {
        const int w = frame->width;
        const int h = frame->height;
        // Repeats the size check made in Open, because a stream can change its picture size
        // midway.
        if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) return false;
        // Reuses the scaler while size and pixel format stay the same and replaces it when either
        // changes, so the returned pointer has to be stored each time.
        scaler = sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGBA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return false;
        out.width = w;
        out.height = h;
        out.rgba.resize(static_cast<size_t>(w) * h * 4);
        uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        // RGBA is a single packed plane, so only the first pointer and stride are used. Rows are w
        // * 4 bytes with no padding, as VideoFrame promises.
        int strides[4] = {w * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides);
        int64_t pts = frame->best_effort_timestamp;
        const AVRational base = format->streams[stream]->time_base;
        // The time counts from the stream's own start, and the index is that time rounded to the
        // nearest frame. With a time base of 1/12800, a start of 512 and a timestamp of 2048, the
        // time is 1536 / 12800 = 0.12 s, which at 25 fps is frame 3.
        if (pts != AV_NOPTS_VALUE) {
            int64_t start = format->streams[stream]->start_time;
            if (start != AV_NOPTS_VALUE) pts -= start;
            out.time = static_cast<double>(pts) * av_q2d(base);
            out.index = static_cast<int64_t>(std::llround(out.time * fps));
        } else {
            out.index = nextIndex;
            out.time = static_cast<double>(nextIndex) / fps;
        }
        nextIndex = out.index + 1;
        return true;
    }

    // Converts and hands on every audio frame the codec has ready.
    void DrainAudio() {
        while (avcodec_receive_frame(audioCodec, audioFrame) == 0) {
            const AVStream* st = format->streams[audioStream];
            int64_t pts = audioFrame->best_effort_timestamp;
            if (pts != AV_NOPTS_VALUE && st->start_time != AV_NOPTS_VALUE) pts -= st->start_time;
            const double start = pts == AV_NOPTS_VALUE ? audioFrom : static_cast<double>(pts) * av_q2d(st->time_base);
            const double end = start + static_cast<double>(audioFrame->nb_samples) / audioCodec->sample_rate;
            // A frame that straddles the seek point is kept whole. With 1024 samples at 48000 Hz
            // starting at 1.99 s, the end is about 2.011 s, so a seek to 2.0 s still passes it on,
            // including the 10 ms before.
            if (end > audioFrom) {
                // An upper bound that includes samples the resampler still holds from earlier
                // calls. It counts samples per channel, hence the multiplication by the channel
                // count for the buffer.
                const int capacity = swr_get_out_samples(resampler, audioFrame->nb_samples);
                if (capacity > 0) {
                    audioBuffer.resize(static_cast<size_t>(capacity) * audioChannels);
                    uint8_t* out = reinterpret_cast<uint8_t*>(audioBuffer.data());
                    // The output is interleaved, so one plane pointer is enough. The result is
                    // again per channel, which is the frame count the sink expects.
                    const int converted = swr_convert(resampler, &out, capacity,
                                                      const_cast<const uint8_t**>(audioFrame->extended_data),
                                                      audioFrame->nb_samples);
                    if (converted > 0) audioSink(audioBuffer.data(), static_cast<size_t>(converted));
                }
            }
            av_frame_unref(audioFrame);
        }
    }

    // Decodes the next frame into `frame`; false at the end or on an error.
    bool Decode() {
        // Asks the codec for a picture first and reads a packet only when it wants more input,
        // since one packet may yield no picture or several. Sound packets read in between are
        // decoded at once, so the sink can be called many times before one picture is returned.
        for (;;) {
            int result = avcodec_receive_frame(codec, frame);
            if (result == 0) return true;
            if (result != AVERROR(EAGAIN)) return false;
            // The end of input was already signalled, so there is nothing left to feed.
            if (flushed) return false;
            result = av_read_frame(format, packet);
            // A read error is handled like the end of the file: the null packet makes the codec
            // release the pictures it was holding back for reordering, and these still come out
            // before Decode returns false.
            if (result < 0) {
                flushed = true;
                avcodec_send_packet(codec, nullptr);
                if (audioCodec && avcodec_send_packet(audioCodec, nullptr) == 0) DrainAudio();
                continue;
            }
            if (packet->stream_index == audioStream && audioCodec) {
                if (avcodec_send_packet(audioCodec, packet) == 0) DrainAudio();
            } else if (packet->stream_index == stream) {
                result = avcodec_send_packet(codec, packet);
                if (result < 0 && result != AVERROR(EAGAIN)) {
                    // The `continue` below skips the shared unref at the end of the loop, so the
                    // packet is released here. One damaged packet does not end the clip.
                    av_packet_unref(packet);
                    LogWarning(fmt::format("VideoDecoder: skipped a bad packet: {}", AvError(result)));
                    continue;
                }
            }
            av_packet_unref(packet);
        }
    }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& url) {
    Close();
    url_ = url;
    aborted_.store(false, std::memory_order_relaxed);
    auto impl = std::make_unique<Impl>();
    auto fail = [&](const std::string& why) {
        LogError(fmt::format("VideoDecoder: cannot open '{}': {}", url, why));
        return false;
    };
    if (url.empty()) return fail("no path or URL");
    impl->format = avformat_alloc_context();
    if (!impl->format) return fail("out of memory");
    // FFmpeg polls this during blocking input and gives up when it returns 1, which is how Abort
    // on another thread ends a stalled open or read.
    impl->format->interrupt_callback.callback = [](void* flag) -> int {
        return static_cast<std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
    };
    impl->format->interrupt_callback.opaque = &aborted_;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
    // Network reads that stall this long (microseconds) fail instead of hanging.
    av_dict_set(&options, "rw_timeout", "15000000", 0);
    // On failure this call frees the context and sets the pointer to null, so the destructor of
    // Impl does not free it again.
    int result = avformat_open_input(&impl->format, url.c_str(), nullptr, &options);
    // Options the call did not consume are left in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (result < 0) return fail(AvError(result));
    result = avformat_find_stream_info(impl->format, nullptr);
    if (result < 0) return fail(AvError(result));
    const AVCodec* decoder = nullptr;
    impl->stream = av_find_best_stream(impl->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (impl->stream < 0 || !decoder) return fail("no decodable video stream");
    AVStream* stream = impl->format->streams[impl->stream];
    const AVCodecParameters* parameters = stream->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 || parameters->width > kMaxDimension ||
        parameters->height > kMaxDimension) {
        return fail(fmt::format("unsupported picture size {}x{}", parameters->width, parameters->height));
    }
    impl->codec = avcodec_alloc_context3(decoder);
    if (!impl->codec) return fail("out of memory");
    result = avcodec_parameters_to_context(impl->codec, parameters);
    if (result >= 0) result = avcodec_open2(impl->codec, decoder, nullptr);
    if (result < 0) return fail(AvError(result));
    impl->frame = av_frame_alloc();
    impl->packet = av_packet_alloc();
    if (!impl->frame || !impl->packet) return fail("out of memory");

    AVRational rate = av_guess_frame_rate(impl->format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) impl->fps = av_q2d(rate);
    // The video stream's own duration is preferred, since the container's covers its other streams
    // too. The latter is in units of AV_TIME_BASE, not in the stream's time base.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        impl->seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    } else if (impl->format->duration > 0) {
        impl->seconds = static_cast<double>(impl->format->duration) / AV_TIME_BASE;
    }
    // Without a stored count it is estimated: 10 s at 30000/1001 fps gives 299.7, rounded to 300.
    impl->count = stream->nb_frames > 0 ? stream->nb_frames
                                         : static_cast<int64_t>(std::llround(impl->seconds * impl->fps));
    if (audioSink_) OpenAudio(*impl);
    impl_ = std::move(impl);
    return true;
}

// Builds the sound half of the chain. A failure here never fails Open: the codec and resampler are
// released, and the null `audioCodec` makes Decode pass over sound packets.
void VideoDecoder::OpenAudio(Impl& impl) {
    const AVCodec* decoder = nullptr;
    // Passing the video stream as the related one favours a sound track that belongs to the same
    // program.
    const int index = av_find_best_stream(impl.format, AVMEDIA_TYPE_AUDIO, -1, impl.stream, &decoder, 0);
    if (index < 0 || !decoder) return;  // a silent clip
    auto fail = [&](const std::string& why) {
        LogError(fmt::format("VideoDecoder: '{}' plays without its sound: {}", url_, why));
        avcodec_free_context(&impl.audioCodec);
        swr_free(&impl.resampler);
    };
    impl.audioCodec = avcodec_alloc_context3(decoder);
    if (!impl.audioCodec) return fail("out of memory");
    int result = avcodec_parameters_to_context(impl.audioCodec, impl.format->streams[index]->codecpar);
    if (result >= 0) result = avcodec_open2(impl.audioCodec, decoder, nullptr);
    if (result < 0) return fail(AvError(result));
    if (impl.audioCodec->sample_rate <= 0) return fail("no sample rate");
    AVChannelLayout out;
    av_channel_layout_default(&out, audioChannels_);
    result = swr_alloc_set_opts2(&impl.resampler, &out, AV_SAMPLE_FMT_FLT, audioRate_, &impl.audioCodec->ch_layout,
                                 impl.audioCodec->sample_fmt, impl.audioCodec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (result >= 0) result = swr_init(impl.resampler);
    if (result < 0) return fail(AvError(result));
    impl.audioFrame = av_frame_alloc();
    if (!impl.audioFrame) return fail("out of memory");
    // Set only after every step succeeded, because hasAudio judges by this index alone.
    impl.audioStream = index;
    impl.audioChannels = audioChannels_;
    impl.audioSink = audioSink_;
}

// Only stores the settings, which Open reads when it builds the chain. Invalid arguments leave
// earlier settings in place.
void VideoDecoder::EnableAudio(int sampleRate, int channels, AudioSink sink) {
    if (sampleRate <= 0 || channels <= 0 || !sink) return;
    audioRate_ = sampleRate;
    audioChannels_ = channels;
    audioSink_ = std::move(sink);
}

bool VideoDecoder::hasAudio() const { return impl_ && impl_->audioStream >= 0; }

void VideoDecoder::Close() { impl_.reset(); }

void VideoDecoder::Abort() { aborted_.store(true, std::memory_order_relaxed); }

bool VideoDecoder::isOpen() const { return impl_ != nullptr; }
int VideoDecoder::width() const { return impl_ ? impl_->codec->width : 0; }
int VideoDecoder::height() const { return impl_ ? impl_->codec->height : 0; }
double VideoDecoder::frameRate() const { return impl_ ? impl_->fps : 0.0; }
int64_t VideoDecoder::frameCount() const { return impl_ ? impl_->count : 0; }
double VideoDecoder::duration() const { return impl_ ? impl_->seconds : 0.0; }

bool VideoDecoder::ReadFrame(VideoFrame& out) {
    if (!impl_) return false;
    if (impl_->hasPending) {
        impl_->hasPending = false;
        out = std::move(impl_->pending);
        return true;
    }
    // A picture that cannot be converted is passed over, so false means that decoding itself
    // ended.
    while (impl_->Decode()) {
        if (impl_->Convert(out)) return true;
        LogWarning(fmt::format("VideoDecoder: skipped a frame of '{}' that could not be converted", url_));
    }
    return false;
}

bool VideoDecoder::SeekToFrame(int64_t index) {
    if (!impl_) return false;
    // Keeps the timestamp arithmetic in range; no clip is that long.
    index = std::clamp<int64_t>(index, 0, int64_t{1} << 40);
    AVStream* stream = impl_->format->streams[impl_->stream];
    // Goes from frame to microseconds to the stream's time base: frame 50 at 25 fps is 2,000,000
    // microseconds, or 25600 in units of 1/12800. The stream's start is added because Convert
    // subtracts it.
    int64_t target = av_rescale_q(static_cast<int64_t>(std::llround(static_cast<double>(index) / impl_->fps * AV_TIME_BASE)),
                                  AVRational{1, AV_TIME_BASE}, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE) target += stream->start_time;
    // Backward seeking lands on a keyframe at or before the target, from which the codec can
    // decode; the loop below then covers the distance to the exact frame.
    int result = av_seek_frame(impl_->format, impl_->stream, target, AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        LogWarning(fmt::format("VideoDecoder: cannot seek '{}' to frame {}: {}", url_, index, AvError(result)));
        return false;
    }
    // Drops pictures and references from the old position and also takes the codec out of its
    // end-of-input state, so it accepts packets again after the clip had ended.
    avcodec_flush_buffers(impl_->codec);
    if (impl_->audioCodec) {
        avcodec_flush_buffers(impl_->audioCodec);
        // Closing and initializing again discards samples buffered from before the jump.
        swr_close(impl_->resampler);
        swr_init(impl_->resampler);
        impl_->audioFrom = static_cast<double>(index) / impl_->fps;
    }
    impl_->flushed = false;
    // Cleared before the loop, as ReadFrame would otherwise return the picture parked by an
    // earlier seek.
    impl_->hasPending = false;
    impl_->nextIndex = 0;
    VideoFrame frame;
    while (ReadFrame(frame)) {
        if (frame.index >= index) {
            impl_->pending = std::move(frame);
            impl_->hasPending = true;
            return true;
        }
    }
    return false;
}

}  // namespace engine
