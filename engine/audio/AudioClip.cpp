/*
 * Makes clips from memory or from a sound file, read through libsndfile. Create and Load each
 * check the layout before they construct a clip, so a failure gives a logged error and nullptr
 * rather than a half-filled object.
 */
#include "engine/audio/AudioClip.h"

#include "engine/base/Log.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <filesystem>

namespace engine {
namespace {

// Most samples a clip may hold (8 GB of floats); longer files are refused before any allocation.
constexpr sf_count_t kMaxSamples = sf_count_t{1} << 31;

}  // namespace

// Divides by `channels`, so callers must have ruled out zero.
AudioClip::AudioClip(std::string name, std::vector<float> interleaved, int channels, int frequency)
    : name_(std::move(name)),
      data_(std::move(interleaved)),
      channels_(channels),
      frequency_(frequency),
      frames_(static_cast<int>(data_.size() / static_cast<size_t>(channels))) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> interleaved, int channels,
                                             int frequency) {
    // The channel test comes first because the remainder at the end divides by it. Five samples in
    // two channels leave a remainder of 1 and are refused.
    if (channels <= 0 || frequency <= 0 || interleaved.empty() || interleaved.size() % channels != 0) {
        LogError(fmt::format("AudioClip: refused clip '{}': {} samples, {} channels, {} Hz", name,
                             interleaved.size(), channels, frequency));
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(interleaved), channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        LogError(fmt::format("AudioClip: cannot read '{}': {}", path, sf_strerror(nullptr)));
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip;
    // Dividing the limit avoids overflowing frames times channels: stereo may have at most 2^30
    // frames.
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames <= 0 || info.frames > kMaxSamples / info.channels) {
        LogError(fmt::format("AudioClip: cannot read '{}': {} frames, {} channels, {} Hz", path, info.frames,
                             info.channels, info.samplerate));
    } else {
        std::vector<float> data(static_cast<size_t>(info.frames * info.channels));
        sf_count_t read = sf_readf_float(file, data.data(), info.frames);
        if (read <= 0) {
            LogError(fmt::format("AudioClip: cannot read '{}': {}", path, sf_strerror(file)));
        } else {
            // The decoder may deliver fewer frames than the header announced; the unread tail is
            // cut so it does not play as silence.
            data.resize(static_cast<size_t>(read * info.channels));
            clip = std::make_shared<AudioClip>(std::filesystem::path(path).stem().string(), std::move(data),
                                               info.channels, info.samplerate);
        }
    }
    // Reached on success and on both failures above, so the handle is released once.
    sf_close(file);
    return clip;
}

}  // namespace engine
