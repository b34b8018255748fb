/*
 * Records pictures and sound into an MP4 file through FFmpeg, with the encoding done on a thread
 * of its own. The constructor reserves the file and starts Run; the commit methods put items into
 * a bounded queue, which Run empties in order into the Encoder. FinishWriting lets the queue run
 * out, then Run closes the file and completes the task. The queue, its counters, error_ and the
 * finishing, abandoned and stopped flags are shared under mutex_. The first failure is kept in
 * error_, deletes the file and makes later commits throw; destruction without a finish deletes the
 * file too.
 */
#include "platform/recording/MP4Writer.h"

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <regex>
#include <stdexcept>

namespace platform {
namespace {

// RGBA to the encoder's 4:2:0 picture (BT.601, limited range, each chroma sample the mean of its
// 2x2 pixels), bottom-up rows turned upright. Done in bands small enough that OpenCV converts
// them on this thread: its thread pool would compete with the game's threads for the cores.
void RgbaToI420(const uint8_t* rgba, int width, int height, bool bottomUp, AVFrame& picture, cv::Mat& band) {
    constexpr int kSerialPixels = 320 * 240;  // OpenCV spreads larger conversions over its threads
    // Even, because a chroma row covers two picture rows, and at least 2 for very wide pictures.
    // At width 1280, 76799 / 1280 is 59, made 58: 74240 pixels a band, below the limit.
    const int bandRows = std::max(2, ((kSerialPixels - 1) / width) & ~1);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t chromaWidth = static_cast<size_t>(width) / 2;
    for (int first = 0; first < height; first += bandRows) {
        // The last band is what remains: 720 rows in bands of 58 leave 24. It is even as well,
        // since the constructor refuses odd heights.
        const int rows = std::min(bandRows, height - first);
        const cv::Mat source(rows, width, CV_8UC4, const_cast<uint8_t*>(rgba) + first * rowBytes);
        // An I420 band is one block: rows * width bytes of Y, then a quarter as many of U, then of
        // V. The pointers below rest on that layout without padding.
        band.create(rows * 3 / 2, width, CV_8UC1);
        cv::cvtColor(source, band, cv::COLOR_RGBA2YUV_I420);
        const uint8_t* y = band.data;
        const uint8_t* u = y + static_cast<size_t>(rows) * width;
        const uint8_t* v = u + static_cast<size_t>(rows / 2) * chromaWidth;
        // Memory row m is picture row m, or height - 1 - m when the rows run bottom-up.
        for (int i = 0; i < rows; ++i) {
            const int row = bottomUp ? height - 1 - (first + i) : first + i;
            // Copied row by row because the frame's linesize may be wider than the picture.
            std::memcpy(picture.data[0] + static_cast<ptrdiff_t>(row) * picture.linesize[0], y + static_cast<size_t>(i) * width,
                        static_cast<size_t>(width));
        }
        for (int i = 0; i < rows / 2; ++i) {
            // The same turn at half height: with height 720 and first 58, chroma row 0 of the band
            // lands on 359 - 29 = 330, which covers picture rows 660 and 661.
            const int row = bottomUp ? height / 2 - 1 - (first / 2 + i) : first / 2 + i;
            std::memcpy(picture.data[1] + static_cast<ptrdiff_t>(row) * picture.linesize[1], u + i * chromaWidth, chromaWidth);
            std::memcpy(picture.data[2] + static_cast<ptrdiff_t>(row) * picture.linesize[2], v + i * chromaWidth, chromaWidth);
        }
    }
}

constexpr const char* kLogPrefix = "MP4Writer: ";
constexpr const char* kNothingRecorded = "no picture was recorded";

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// "recording_yyyy_MM_dd_HH_mm_ss_fff.mp4" for now; a numbered twin when that name is taken (two
// writers made within one millisecond). The name is reserved by creating the empty file.
std::string ReserveFile(const std::filesystem::path& folder, std::string& error) {
    // Returns the path of the new file, or an empty string with the cause in error. A folder that
    // cannot be created is not reported here; the open below then fails and gives the reason.
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    int millis = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    std::strftime(stamp, sizeof(stamp), "%Y_%m_%d_%H_%M_%S", &local);
    std::string base = fmt::format("{}{}_{:03d}", MP4Writer::kFilePrefix, stamp, millis);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int n = 0; n < 1000; ++n) {
        // Tries base.mp4, then base_1.mp4 up to base_999.mp4. IsWriterFileName accepts the same
        // one to three digits, so the two must change together.
        std::filesystem::path candidate = folder / (n == 0 ? base + ".mp4" : fmt::format("{}_{}.mp4", base, n));
        // O_EXCL makes the check and the creation one step, so two writers cannot both get the
        // same name.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate.string();
        }
        // Only a taken name is worth another try; any other error would meet the next name too.
        if (errno != EEXIST) {
            error = fmt::format("cannot create {}: {}", candidate.string(), std::strerror(errno));
            return {};
        }
    }
    error = "no free file name in " + folder.string();
    return {};
}

}  // namespace

// The FFmpeg side; lives on the encoding thread only.
struct MP4Writer::Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    cv::Mat band;  // the colour conversion's scratch
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    double fps = 30.0;
    // The frame slot of the last picture sent to the encoder. Slots must rise strictly, as they
    // are used as pts.
    int64_t lastSlot = -1;
    int sampleRate = 0;
    int channels = 0;
    bool audioStarted = false;
    int64_t audioNext = 0;              // pts (samples) of the first buffered sample
    // All planes have the same length, so planes[0] stands for the number of buffered samples per
    // channel.
    std::vector<std::vector<float>> planes;  // buffered samples per channel

    ~Encoder() {
        // Also runs after an Open that threw halfway: the free functions accept pointers that are
        // still null. The file is closed before the context that holds pb is freed.
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    static void Check(int code, const char* what) {
        // FFmpeg reports errors as negative codes; they become exceptions here, which Run catches
        // and hands to Fail.
        if (code < 0) throw std::runtime_error(fmt::format("{}: {}", what, AvError(code)));
    }

    void Open(const std::string& path, int width, int height, float frameRate, int rate, int channelCount,
              int videoBitRate, int keyframeInterval, int audioBitRate, const Options& options) {
        fps = frameRate;
        Check(avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()), "mp4 muxer");
        const AVCodec* videoCodec = avcodec_find_encoder_by_name(options.videoEncoder.c_str());
        if (!videoCodec) throw std::runtime_error("no video encoder " + options.videoEncoder);
        video = avcodec_alloc_context3(videoCodec);
        if (!video) throw std::runtime_error("cannot allocate the video encoder");
        // One time base unit is one frame, 1/30 s at 30 fps, so a picture's slot number can serve
        // as its pts unchanged.
        AVRational frameTime = av_d2q(1.0 / frameRate, 100000);
        video->width = width;
        video->height = height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->time_base = frameTime;
        video->framerate = av_inv_q(frameTime);
        video->bit_rate = videoBitRate;
        // The keyframe interval is in seconds, the GOP in pictures: 2 s at 30 fps gives 60. An
        // interval of 0 gives 1.
        video->gop_size = std::max(1, static_cast<int>(std::lround(keyframeInterval * frameRate)));
        video->thread_count = options.encoderThreads;
        // MP4 keeps the codec's parameter sets in the file header, not in the stream. The flag has
        // to be set before avcodec_open2, which then produces them for the stream parameters
        // copied below.
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // The results of both option calls are ignored, so an encoder that lacks these options can
        // still be opened.
        if (!options.preset.empty()) av_opt_set(video->priv_data, "preset", options.preset.c_str(), 0);
        av_opt_set(video->priv_data, "tune", "zerolatency", 0);
        Check(avcodec_open2(video, videoCodec, nullptr), "opening the video encoder");
        videoStream = avformat_new_stream(format, nullptr);
        if (!videoStream) throw std::runtime_error("cannot add the video stream");
        videoStream->time_base = video->time_base;
        videoStream->avg_frame_rate = video->framerate;
        Check(avcodec_parameters_from_context(videoStream->codecpar, video), "video stream parameters");

        // Without a rate or a channel count there is no audio stream; audio stays null, and
        // EncodeSamples and Finish check for that.
        if (rate > 0 && channelCount > 0) {
            const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
            if (!audioCodec) throw std::runtime_error("no AAC encoder");
            audio = avcodec_alloc_context3(audioCodec);
            if (!audio) throw std::runtime_error("cannot allocate the audio encoder");
            audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
            audio->sample_rate = rate;
            av_channel_layout_default(&audio->ch_layout, channelCount);
            audio->bit_rate = audioBitRate;
            // One unit is one sample, so sound pts are plain sample counts.
            audio->time_base = AVRational{1, rate};
            if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            Check(avcodec_open2(audio, audioCodec, nullptr), "opening the audio encoder");
            audioStream = avformat_new_stream(format, nullptr);
            if (!audioStream) throw std::runtime_error("cannot add the audio stream");
            audioStream->time_base = audio->time_base;
            Check(avcodec_parameters_from_context(audioStream->codecpar, audio), "audio stream parameters");
            sampleRate = rate;
            channels = channelCount;
            planes.assign(static_cast<size_t>(channels), {});
            sound = av_frame_alloc();
            if (!sound) throw std::runtime_error("cannot allocate an audio frame");
        }

        picture = av_frame_alloc();
        packet = av_packet_alloc();
        if (!picture || !packet) throw std::runtime_error("cannot allocate a frame");
        // av_frame_get_buffer works out the plane sizes from the format, width and height, so
        // these come first.
        picture->format = video->pix_fmt;
        picture->width = width;
        picture->height = height;
        Check(av_frame_get_buffer(picture, 0), "picture buffer");

        // Opens the file that ReserveFile created empty. The header is written last, when both
        // streams and their parameters are in place.
        Check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "opening the file");
        Check(avformat_write_header(format, nullptr), "writing the header");
        headerWritten = true;
    }

    void CheckIo() const {
        // The muxer writes through a buffer, so a failed write, on a full disk for example, can
        // show in pb->error after the call that caused it has returned.
        if (format && format->pb && format->pb->error < 0) {
            throw std::runtime_error("writing the file: " + AvError(format->pb->error));
        }
    }

    // Takes out the packets the codec has ready and writes them to the file. Called after each
    // send, so that the encoder has room for the next frame.
    void Drain(AVCodecContext* codec, AVStream* stream) {
        while (true) {
            int code = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input first; EOF comes once it has been flushed
            // by Finish.
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return;
            Check(code, "encoding");
            // The muxer may pick another time base for the stream when the header is written, so
            // timestamps are converted from the codec's.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            code = av_interleaved_write_frame(format, packet);
            av_packet_unref(packet);
            Check(code, "writing a packet");
            CheckIo();
        }
    }

    // False when the picture is skipped (no free slot within one frame of its time).
    bool EncodePicture(const uint8_t* rgba, int64_t timestamp, bool bottomUp) {
        // The picture's time in frames: at 30 fps, 40 ms is 1.2 and goes to slot 1.
        double exact = static_cast<double>(timestamp) * fps / 1e9;
        int64_t slot = std::llround(exact);
        if (slot <= lastSlot) {
            // The slot is taken, so the next one is tried. With lastSlot 1, a picture at 1.2 moves
            // to slot 2, which is 0.8 away; one at 0.6 would be 1.4 away and is skipped.
            if (static_cast<double>(lastSlot + 1) - exact > 1.0) return false;
            slot = lastSlot + 1;
        }
        lastSlot = slot;
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a new one in that case, instead of overwriting what is being read.
        Check(av_frame_make_writable(picture), "picture buffer");
        RgbaToI420(rgba, video->width, video->height, bottomUp, *picture, band);
        picture->pts = slot;
        Check(avcodec_send_frame(video, picture), "encoding a picture");
        Drain(video, videoStream);
        return true;
    }

    // Sends the first count samples of each plane as one frame and moves audioNext past them. The
    // planes must hold at least count samples.
    void SendSoundFrame(int count) {
        // Unref also clears the fields, so format, rate, count and layout are set again before a
        // new buffer is asked for. The encoder can keep the old buffer as long as it needs it.
        av_frame_unref(sound);
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = sampleRate;
        sound->nb_samples = count;
        Check(av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout), "audio layout");
        Check(av_frame_get_buffer(sound, 0), "audio buffer");
        for (int c = 0; c < channels; ++c) {
            std::memcpy(sound->data[c], planes[static_cast<size_t>(c)].data(), sizeof(float) * static_cast<size_t>(count));
            auto& plane = planes[static_cast<size_t>(c)];
            plane.erase(plane.begin(), plane.begin() + count);
        }
        sound->pts = audioNext;
        audioNext += count;
        Check(avcodec_send_frame(audio, sound), "encoding sound");
        Drain(audio, audioStream);
    }

    // Appends a block to the planes and sends what makes full encoder frames. Timestamps place the
    // first block and reveal gaps; otherwise the sample count alone carries the time, so jitter in
    // the stamps is not heard.
    void EncodeSamples(const std::vector<float>& interleaved, int64_t timestamp) {
        if (!audio || interleaved.empty()) return;
        const int64_t start = static_cast<int64_t>(std::llround(static_cast<double>(timestamp) * sampleRate / 1e9));
        if (!audioStarted) {
            audioStarted = true;
            // The first block sets where the sound starts on the time line shared with the
            // pictures: a stamp of 0.5 s at 48000 Hz gives pts 24000. Times before zero start at
            // zero.
            audioNext = std::max<int64_t>(0, start);
        } else {
            // The pts that follows the last buffered sample, where this block would go if nothing
            // were missing.
            int64_t expected = audioNext + static_cast<int64_t>(planes[0].size());
            int64_t gap = start - expected;
            // More than a tenth of a second is filled with silence to keep the sound in step with
            // the pictures. At 48000 Hz, a block at 72000 with 48000 expected adds 24000 zeros per
            // channel; a gap of 4800 or less, or an overlap, is simply joined.
            if (gap > sampleRate / 10) {
                // At most ten seconds of silence for one block, which bounds the memory a far-off
                // stamp can claim.
                gap = std::min<int64_t>(gap, static_cast<int64_t>(sampleRate) * 10);
                for (auto& plane : planes) plane.insert(plane.end(), static_cast<size_t>(gap), 0.0f);
            }
        }
        // Samples that do not fill a whole frame across the channels are left out.
        const size_t frames = interleaved.size() / static_cast<size_t>(channels);
        for (int c = 0; c < channels; ++c) {
            auto& plane = planes[static_cast<size_t>(c)];
            plane.reserve(plane.size() + frames);
            for (size_t i = 0; i < frames; ++i) plane.push_back(interleaved[i * static_cast<size_t>(channels) + c]);
        }
        // The AAC encoder takes a fixed number of samples per frame; what is left over waits in
        // the planes for the next block or for Finish.
        const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
        while (static_cast<int>(planes[0].size()) >= frameSize) SendSoundFrame(frameSize);
    }

    void Finish() {
        // Writes out what the encoders still hold and completes the file. The order matters: the
        // trailer indexes the packets, so both codecs are drained before it.
        if (audio && audioStarted) {
            // The last sound frame may be shorter than the codec's frame size; no other may, which
            // is why EncodeSamples sends full ones.
            if (!planes[0].empty()) SendSoundFrame(static_cast<int>(planes[0].size()));
            // A null frame puts the codec into draining; it takes no more input afterwards.
            Check(avcodec_send_frame(audio, nullptr), "flushing sound");
            Drain(audio, audioStream);
        }
        Check(avcodec_send_frame(video, nullptr), "flushing pictures");
        Drain(video, videoStream);
        Check(av_write_trailer(format), "writing the trailer");
        CheckIo();
        // Closing flushes and can fail as well, so its result is checked. It also sets pb to null,
        // which keeps the destructor from closing it twice.
        int code = avio_closep(&format->pb);
        Check(code, "closing the file");
    }
};

MP4Writer::MP4Writer(int width, int height, float frameRate, int sampleRate, int channelCount, int videoBitRate,
                     int keyframeInterval, int audioBitRate)
    : MP4Writer(width, height, frameRate, sampleRate, channelCount, videoBitRate, keyframeInterval, audioBitRate,
                Options{}) {}

MP4Writer::MP4Writer(int width, int height, float frameRate, int sampleRate, int channelCount, int videoBitRate,
                     int keyframeInterval, int audioBitRate, Options options)
    : width_(width),
      height_(height),
      frameRate_(frameRate),
      sampleRate_(sampleRate),
      channelCount_(channelCount),
      videoBitRate_(videoBitRate),
      keyframeInterval_(keyframeInterval),
      audioBitRate_(audioBitRate),
      options_(std::move(options)) {
    std::string error;
    // 4:2:0 pictures need even sizes; checked here, before an encoder is asked to open with them.
    if (width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 || !(frameRate > 0.0f)) {
        error = fmt::format("bad picture settings {}x{} at {} fps", width, height, frameRate);
    } else {
        std::filesystem::path folder = options_.folder;
        if (folder.empty()) {
            try {
                folder = engine::AppPaths::PersistentDataPath();
            } catch (const std::exception& e) {
                error = std::string("no persistent data folder: ") + e.what();
            }
        }
        if (error.empty()) path_ = ReserveFile(folder, error);
    }
    // A writer with bad settings is still constructed, without a thread: commits then throw the
    // cause, and FinishWriting returns a failed task.
    if (!error.empty()) {
        Fail(error);
        return;
    }
    // Started last, since Run reads the path and the settings without a lock.
    thread_ = std::thread([this] { Run(); });
}

bool MP4Writer::IsWriterFileName(const std::string& fileName) {
    // Matches the whole name as ReserveFile builds it, with or without the number of a twin.
    // DeleteStaleFiles relies on this to leave other files in the folder alone.
    static const std::regex pattern(R"(recording_\d{4}_\d{2}_\d{2}_\d{2}_\d{2}_\d{2}_\d{3}(_\d{1,3})?\.mp4)");
    return std::regex_match(fileName, pattern);
}

int MP4Writer::DeleteStaleFiles(std::filesystem::path folder, std::filesystem::file_time_type now,
                                std::chrono::seconds minimumAge) {
    namespace fs = std::filesystem;
    if (folder.empty()) {
        try {
            folder = engine::AppPaths::PersistentDataPath();
        } catch (const std::exception& e) {
            engine::LogError(std::string(kLogPrefix) + "no persistent data folder to clean: " + e.what());
            return 0;
        }
    }
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        // A folder that does not exist yet has nothing to clean, so that is not logged.
        if (error != std::errc::no_such_file_or_directory) {
            engine::LogError(std::string(kLogPrefix) + "cannot list " + folder.string() + ": " + error.message());
        }
        return 0;
    }
    int deleted = 0;
    for (const fs::directory_entry& entry : entries) {
        if (!IsWriterFileName(entry.path().filename().string())) continue;
        std::error_code entryError;
        if (!entry.is_regular_file(entryError)) continue;
        const fs::file_time_type written = entry.last_write_time(entryError);
        // A file written to recently may belong to a recording that is still running. With a
        // minimum age of one hour, a file last written ten minutes ago stays.
        if (entryError || now - written < minimumAge) continue;
        // remove returns false without an error when the file is already gone; it is then neither
        // counted nor logged.
        if (fs::remove(entry.path(), entryError)) {
            ++deleted;
        } else if (entryError) {
            engine::LogError(std::string(kLogPrefix) + "cannot delete the stale " + entry.path().string() + ": " +
                             entryError.message());
        }
    }
    if (deleted > 0) {
        engine::LogInfo(fmt::format("{}deleted {} unfinished recording file(s) of an earlier run in {}", kLogPrefix, deleted,
                                    folder.string()));
    }
    return deleted;
}

MP4Writer::~MP4Writer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that Run cannot miss it between testing its condition and going to
        // sleep. Pictures and sound still queued are not encoded.
        abandoned_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        // The finish's continuation may run on the encoding thread and drop the last owner.
        if (thread_.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself. Run completes the task as its last step, so detaching
            // leaves nothing that would use this object later.
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

std::string MP4Writer::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void MP4Writer::WaitUntilEncoded() const {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: Run takes an item out before encoding it, and encoding_ covers
    // that time. A failure or a stopped thread ends the wait as well, since no more would be
    // encoded.
    idle_.wait(lock, [&] { return stopped_ || !error_.empty() || (queue_.empty() && !encoding_); });
}

void MP4Writer::ThrowIfFailed() const {
    // Reads error_ without locking; the callers hold mutex_.
    if (!error_.empty()) throw std::runtime_error(std::string(kLogPrefix) + error_);
}

// Records the first cause and empties the queue. It locks mutex_ itself, so it is called without
// it, and the encoder must be gone by then, so that the file is closed before it is removed.
void MP4Writer::Fail(const std::string& cause, bool log) {
    // The file goes before the failure is published: whoever sees the error sees no file.
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    {
        std::lock_guard lock(mutex_);
        // The first failure stands; later ones are usually its consequences.
        if (!error_.empty()) return;
        error_ = cause;
        encoding_ = false;
        queue_.clear();
        queuedFrames_ = 0;
        queuedSamples_ = 0;
    }
    idle_.notify_all();
    if (log) engine::LogError(std::string(kLogPrefix) + cause + (path_.empty() ? "" : " (" + path_ + ")"));
}

void MP4Writer::CommitFrame(const std::vector<uint8_t>& pixels, int64_t timestamp) {
    // The size is computed as size_t, so large pictures do not overflow int. The overload taking a
    // pointer cannot check this: it reads width * height * 4 bytes.
    if (pixels.size() != static_cast<size_t>(width_) * height_ * 4) {
        throw std::invalid_argument(fmt::format("{}a picture of {} bytes for {}x{}", kLogPrefix, pixels.size(), width_,
                                                height_));
    }
    CommitFrame(pixels.data(), timestamp);
}

void MP4Writer::CommitFrame(const uint8_t* nativeBuffer, int64_t timestamp) {
    QueuePicture(nativeBuffer, timestamp, false);
}

void MP4Writer::CommitFrameBottomUp(const uint8_t* nativeBuffer, int64_t timestamp) {
    QueuePicture(nativeBuffer, timestamp, true);
}

// Claims a place in the queue before the pixels are copied, so that a picture about to be dropped
// costs no copy. True must be followed by PushPicture; false means that the picture is dropped,
// and a recorded failure throws.
bool MP4Writer::ReservePicture(std::vector<uint8_t>* reuse) {
    std::lock_guard lock(mutex_);
    ThrowIfFailed();
    if (finishing_) return false;
    // When the encoder falls behind, new pictures are dropped and counted rather than making the
    // committer wait.
    if (queuedFrames_ >= options_.maxQueuedFrames) {
        droppedFrames_.fetch_add(1);
        return false;
    }
    if (reuse && !freeBuffers_.empty()) {
        *reuse = std::move(freeBuffers_.back());
        // An encoded picture's buffer is used again, which saves allocating several megabytes per
        // picture: 1280x720 takes 3686400 bytes.
        freeBuffers_.pop_back();
    }
    // Counted now so that a second committer cannot overfill the queue while this one copies.
    ++queuedFrames_;
    return true;
}

void MP4Writer::PushPicture(Item item) {
    {
        std::lock_guard lock(mutex_);
        // The lock was free while the picture was being copied, so a failure or a finish may have
        // come in between. The picture is then left out without an exception.
        if (!error_.empty() || finishing_) {
            --queuedFrames_;
            return;
        }
        queue_.push_back(std::move(item));
    }
    committedFrames_.fetch_add(1);
    wake_.notify_one();
}

void MP4Writer::QueuePicture(const uint8_t* nativeBuffer, int64_t timestamp, bool bottomUp) {
    const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
    std::vector<uint8_t> buffer;
    // Reserve, copy, push: the copy runs outside the lock, so neither the encoding thread nor
    // another committer waits for it.
    if (!ReservePicture(&buffer)) return;
    buffer.resize(bytes);
    std::memcpy(buffer.data(), nativeBuffer, bytes);
    PushPicture(Item{true, bottomUp, timestamp, std::move(buffer), {}, {}});
}

void MP4Writer::CommitFrameShared(std::shared_ptr<const std::vector<uint8_t>> pixels, bool bottomUp,
                                  int64_t timestamp) {
    // Nothing is copied here: the queue shares the caller's buffer, which must stay unchanged
    // until the writer lets go of it. CameraInput waits for that by looking at use_count.
    if (!pixels || pixels->size() != static_cast<size_t>(width_) * height_ * 4) {
        throw std::invalid_argument(fmt::format("{}a shared picture of {} bytes for {}x{}", kLogPrefix,
                                                pixels ? pixels->size() : 0, width_, height_));
    }
    if (!ReservePicture(nullptr)) return;
    PushPicture(Item{true, bottomUp, timestamp, {}, std::move(pixels), {}});
}

void MP4Writer::CommitSamples(const std::vector<float>& samples, int64_t timestamp) {
    CommitSamples(samples.data(), static_cast<int>(samples.size()), timestamp);
}

void MP4Writer::CommitSamples(const float* nativeBuffer, int sampleCount, int64_t timestamp) {
    if (sampleCount <= 0 || sampleRate_ <= 0 || channelCount_ <= 0) {
        // Nothing to record, or a writer without sound; a caller still learns of an earlier
        // failure.
        std::lock_guard lock(mutex_);
        ThrowIfFailed();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ThrowIfFailed();
        if (finishing_) return;
        // sampleCount covers all channels, so it is divided by rate times channels: 96000 queued
        // samples at 48000 Hz stereo are one second. The new block counts towards the limit, and
        // one that would pass it is dropped whole.
        const double queuedSeconds =
            static_cast<double>(queuedSamples_ + sampleCount) / (static_cast<double>(sampleRate_) * channelCount_);
        if (queuedSeconds > options_.maxQueuedSeconds) {
            droppedSampleBlocks_.fetch_add(1);
            return;
        }
        queuedSamples_ += sampleCount;
        // The samples are copied, so the caller's buffer is needed just for the length of the
        // call.
        queue_.push_back(Item{false, false, timestamp, {}, {}, std::vector<float>(nativeBuffer, nativeBuffer + sampleCount)});
    }
    wake_.notify_one();
}

// Closes the queue to new items and returns at once; the task completes with the file's path when
// Run has encoded what was queued and written the trailer. A second call throws.
engine::Task<std::string> MP4Writer::FinishWriting() {
    auto completion = std::make_shared<engine::CompletionSource<std::string>>();
    engine::Task<std::string> task = completion->GetTask();
    bool running = false;
    std::string failure;
    {
        std::lock_guard lock(mutex_);
        if (finishing_) throw std::logic_error(std::string(kLogPrefix) + "finished twice");
        // From here on commits are ignored without an exception, so the queue can only shrink.
        finishing_ = true;
        failure = error_;
        running = failure.empty() && thread_.joinable();
        // Handed over under the same lock as finishing_, so that Run finds the completion when it
        // sees the flag.
        if (running) completion_ = completion;
    }
    if (running) {
        wake_.notify_all();
    } else {
        // No thread is left to answer, so the task fails here, with the recorded cause if there is
        // one.
        completion->SetException(std::make_exception_ptr(
            std::runtime_error(std::string(kLogPrefix) + (failure.empty() ? "not recording" : failure))));
    }
    return task;
}

void MP4Writer::Run() {
    // The encoders' own statistics and notes would flood the game's console.
    static std::once_flag quiet;
    // The log level belongs to the whole process, hence once. A level already quieter than errors
    // is kept.
    std::call_once(quiet, [] {
        if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
    });
    auto encoder = std::make_unique<Encoder>();
    std::string failure;
    bool anyPicture = false;
    bool nothingRecorded = false;
    try {
        // Opened on this thread, so the constructor does not wait for the encoders. Commits made
        // meanwhile are queued.
        encoder->Open(path_, width_, height_, frameRate_, sampleRate_, channelCount_, videoBitRate_, keyframeInterval_,
                      audioBitRate_, options_);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        encoder.reset();
        // With error_ set, the loop below ends on its first pass, before the missing encoder could
        // be used.
        Fail(failure);
    }
    std::shared_ptr<engine::CompletionSource<std::string>> completion;
    while (true) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty() || finishing_ || abandoned_ || !error_.empty(); });
            // A finish lets the queue run empty first; a failure or an abandoned writer leaves at
            // once, whatever is still queued.
            if (!error_.empty() || abandoned_ || (queue_.empty() && finishing_)) {
                completion = std::move(completion_);
                break;
            }
            item = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the pop, so that WaitUntilEncoded cannot see an empty
            // queue while this item is still to be encoded.
            encoding_ = true;
            if (item.video) {
                // The item being encoded no longer counts against the limits, so a committer can
                // fill its place already.
                --queuedFrames_;
            } else {
                queuedSamples_ -= static_cast<int64_t>(item.samples.size());
            }
        }
        try {
            if (item.video) {
                const uint8_t* rgba = item.shared ? item.shared->data() : item.pixels.data();
                if (encoder->EncodePicture(rgba, item.timestamp, item.bottomUp)) {
                    anyPicture = true;
                    encodedFrames_.fetch_add(1);
                }
                // The committer's buffer goes back to it now, not when the next item comes.
                item.shared.reset();
                std::lock_guard lock(mutex_);
                // The spare buffers are limited to the queue's length, and shared pictures leave
                // pixels empty, so they add none.
                if (!item.pixels.empty() && static_cast<int>(freeBuffers_.size()) < options_.maxQueuedFrames) {
                    freeBuffers_.push_back(std::move(item.pixels));
                }
            } else {
                encoder->EncodeSamples(item.samples, item.timestamp);
            }
        } catch (const std::exception& e) {
            // The encoder goes first, which closes the file before Fail removes it. The next pass
            // sees error_ and leaves the loop.
            encoder.reset();
            Fail(e.what());
        }
        {
            std::lock_guard lock(mutex_);
            encoding_ = false;
        }
        idle_.notify_all();
    }
    {
        std::lock_guard lock(mutex_);
        // Frees callers of WaitUntilEncoded even when items were left in the queue.
        stopped_ = true;
    }
    idle_.notify_all();

    bool abandoned = false;
    {
        std::lock_guard lock(mutex_);
        // A writer destroyed after FinishWriting is not treated as abandoned: someone still waits
        // for the task.
        abandoned = abandoned_ && !completion;
        failure = error_;
    }
    if (failure.empty() && !abandoned) {
        // Sound alone does not make a recording. The file is removed without a log entry, and the
        // caller is told by an exception type of its own.
        if (!anyPicture) {
            encoder.reset();
            nothingRecorded = true;
            Fail(kNothingRecorded, false);
        } else {
            try {
                // Any failure here, even in closing the file, takes the same path as one during
                // recording: the file is removed and the task fails.
                encoder->Finish();
                encoder.reset();
            } catch (const std::exception& e) {
                encoder.reset();
                Fail(e.what());
            }
        }
    }
    encoder.reset();
    {
        std::lock_guard lock(mutex_);
        // The writer object may live on long after its file is done, so the picture memory is
        // given back now.
        freeBuffers_.clear();
        freeBuffers_.shrink_to_fit();
    }
    if (abandoned) {
        // The encoder was destroyed above, so the unfinished file is closed by now. Nobody asked
        // for a result, so none is given.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Read again, since finishing the file may have failed after the first look.
        failure = error_;
    }
    // The recording failed before a finish was asked for; a later FinishWriting reports error_
    // itself.
    if (!completion) return;
    // Last: the continuation may destroy this writer.
    if (failure.empty()) {
        completion->SetResult(path_);
    } else if (nothingRecorded) {
        completion->SetException(std::make_exception_ptr(NothingRecordedError(std::string(kLogPrefix) + failure)));
    } else {
        completion->SetException(std::make_exception_ptr(std::runtime_error(std::string(kLogPrefix) + failure)));
    }
}

}  // namespace platform
