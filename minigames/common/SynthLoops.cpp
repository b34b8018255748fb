#include "minigames/common/SynthLoops.h"

#include "engine/audio/AudioClip.h"
#include "minigames/common/SynthTones.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Fizzmoor::Common {
namespace {

constexpr double kSynthLoopsTwoPi = 6.283185307179586;
constexpr int kRate = SynthTones::kFrequency;

// A fixed noise sequence, so every clip is the same on every run.
struct Noise {
    uint32_t state = 0x2545F491u;
    double Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

std::shared_ptr<engine::AudioClip> SynthLoopsMake(std::string name, std::vector<float> samples) {
    for (float& sample : samples) sample = std::clamp(sample, -1.0f, 1.0f);
    return engine::AudioClip::Create(std::move(name), std::move(samples), 1, kRate);
}

// Noise through a one-pole low-pass of coefficient `smoothing`, shaped by `envelope(t)`.
template <class Envelope>
std::vector<float> FilteredNoise(double seconds, double smoothing, double level, Envelope envelope) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate), 0.0f);
    Noise noise;
    double low = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        low += smoothing * (noise.Next() - low);
        out[i] = static_cast<float>(level * envelope(t) * low);
    }
    // Fade the last 5 ms into the first sample's level, so the loop joins.
    const size_t fade = std::min<size_t>(out.size(), kRate / 200);
    for (size_t i = 0; i < fade; ++i) {
        const double k = static_cast<double>(i) / static_cast<double>(fade);
        float& sample = out[out.size() - fade + i];
        sample = static_cast<float>(sample * (1.0 - k) + out[0] * k);
    }
    return out;
}

}  // namespace

std::shared_ptr<engine::AudioClip> SynthLoops::Scrub() {
    // Four strokes a second, each swelling and fading.
    return SynthLoopsMake("scrub_loop", FilteredNoise(1.0, 0.25, 0.9, [](double t) {
        const double stroke = std::sin(kSynthLoopsTwoPi * 4.0 * t);
        return 0.25 + 0.75 * stroke * stroke;
    }));
}

std::shared_ptr<engine::AudioClip> SynthLoops::Spray() {
    return SynthLoopsMake("spray_loop", FilteredNoise(1.0, 0.6, 0.5, [](double t) { return 0.9 + 0.1 * std::sin(kSynthLoopsTwoPi * 3.0 * t); }));
}

std::shared_ptr<engine::AudioClip> SynthLoops::Engine() {
    // 0.5 s holds whole periods of 60, 120 and 180 Hz and of the 20 Hz flutter.
    std::vector<float> out(static_cast<size_t>(0.5 * kRate), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double flutter = 0.75 + 0.25 * std::sin(kSynthLoopsTwoPi * 20.0 * t);
        const double hum = 0.5 * std::sin(kSynthLoopsTwoPi * 60.0 * t) + 0.3 * std::sin(kSynthLoopsTwoPi * 120.0 * t) + 0.2 * std::sin(kSynthLoopsTwoPi * 180.0 * t);
        out[i] = static_cast<float>(0.35 * flutter * hum);
    }
    return SynthLoopsMake("engine_loop", std::move(out));
}

std::shared_ptr<engine::AudioClip> SynthLoops::Ticking() {
    std::vector<float> out(static_cast<size_t>(kRate), 0.0f);
    // A tick at 0 s and a lower tock at 0.5 s, each a fast-decaying ping; silence joins the loop.
    for (const auto& [start, hertz] : {std::pair{0.0, 1760.0}, std::pair{0.5, 1318.5}}) {
        const auto first = static_cast<size_t>(start * kRate);
        const auto count = static_cast<size_t>(0.06 * kRate);
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double envelope = std::min(1.0, t / 0.002) * std::exp(-t / 0.012);
            out[first + i] += static_cast<float>(0.45 * envelope * std::sin(kSynthLoopsTwoPi * hertz * t));
        }
    }
    return SynthLoopsMake("ticking_loop", std::move(out));
}

}  // namespace Fizzmoor::Common
