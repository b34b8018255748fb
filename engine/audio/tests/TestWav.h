#pragma once

#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine::testing {

// A path in the temp folder unique to this process (test processes may run side by side),
// removed when the process ends.
inline std::string TempPath(const std::string& name) {
    struct Cleanup {
        std::vector<std::string> paths;
        ~Cleanup() {
            std::error_code ignored;
            for (const auto& path : paths) std::filesystem::remove(path, ignored);
        }
    };
    static Cleanup cleanup;
    auto path = (std::filesystem::temp_directory_path() / ("jh_audio_" + std::to_string(getpid()) + "_" + name)).string();
    cleanup.paths.push_back(path);
    return path;
}

// Writes interleaved float samples to a sound file of the given libsndfile format; returns the path.
inline std::string WriteSoundFile(const std::string& name, const std::vector<float>& interleaved, int channels,
                                  int rate, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    auto path = TempPath(name);
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return {};
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(file);
    return path;
}

}  // namespace engine::testing
