#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace platform::testing {

// What ffprobe reads from a video file: "width", "height", "r_frame_rate", "nb_frames" of the
// first video stream, "codec_name" of the video ("video_codec") and audio ("audio_codec", empty
// when there is no audio stream), "sample_rate", "channels", and the container's "duration".
inline std::map<std::string, std::string> Probe(const std::string& path) {
    std::map<std::string, std::string> out;
    auto run = [&](const std::string& args, const std::string& prefix) {
        std::string command = "ffprobe -v error " + args + " -of default=noprint_wrappers=1 '" + path + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return;
        std::array<char, 512> buffer{};
        std::string text;
        while (fgets(buffer.data(), buffer.size(), pipe)) text += buffer.data();
        pclose(pipe);
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            out[prefix + line.substr(0, eq)] = line.substr(eq + 1);
        }
    };
    run("-select_streams v:0 -count_frames -show_entries stream=width,height,r_frame_rate,nb_read_frames,codec_name", "");
    out["video_codec"] = out["codec_name"];
    out.erase("codec_name");
    run("-select_streams a:0 -show_entries stream=codec_name,sample_rate,channels", "");
    out["audio_codec"] = out.count("codec_name") ? out["codec_name"] : "";
    out.erase("codec_name");
    run("-show_entries format=duration", "");
    return out;
}

inline double Duration(const std::map<std::string, std::string>& probe) {
    auto it = probe.find("duration");
    return it == probe.end() ? -1.0 : std::stod(it->second);
}

}  // namespace platform::testing
