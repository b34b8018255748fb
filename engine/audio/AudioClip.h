#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved float samples in [-1, 1], immutable once made, shared between the
// main thread and the audio thread.
class AudioClip {
public:
    // Decodes a WAV, OGG/Vorbis, FLAC or other file libsndfile reads. nullptr, with a logged error,
    // when the file is missing, unreadable or empty.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    // From samples already in memory; nullptr (logged) when the layout is impossible.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> interleaved, int channels,
                                             int frequency);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    // Sample frames per second.
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel each).
    int samples() const { return frames_; }
    // Seconds.
    float length() const { return static_cast<float>(frames_) / static_cast<float>(frequency_); }
    const std::vector<float>& data() const { return data_; }
    // Sample of `channel` in `frame`; 0 outside the clip.
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= frames_) return 0.0f;
        return data_[static_cast<size_t>(frame) * channels_ + (channel % channels_)];
    }

    AudioClip(std::string name, std::vector<float> interleaved, int channels, int frequency);

private:
    std::string name_;
    std::vector<float> data_;
    int channels_;
    int frequency_;
    int frames_;
};

}  // namespace engine
