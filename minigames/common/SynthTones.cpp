/*
 * Computes each sound as samples in a float buffer and wraps it as a mono clip. Most sounds size a
 * silent buffer with Frames and let AddNote mix decaying notes into it, so notes may overlap;
 * Break fills its buffer directly with noise and a falling tone. SynthTonesMake comes last and
 * limits the samples. No step is random, so a sound has the same samples on every call.
 */
#include "minigames/common/SynthTones.h"

#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

constexpr double kSynthTonesTwoPi = 6.283185307179586;

// Fractions of a frame are dropped; 0.25 s gives 11025 frames.
size_t Frames(double seconds) { return static_cast<size_t>(seconds * SynthTones::kFrequency); }

// Adds a decaying sine from `start` seconds on; `decay` is the time constant in seconds.
void AddNote(std::vector<float>& out, double start, double length, double hertz, double level, double decay) {
    const size_t first = Frames(start);
    const size_t count = Frames(length);
    // A note that runs past the buffer is cut off there, so the buffer must cover the last note's
    // end.
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / SynthTones::kFrequency;
        // 5 ms attack so no note starts with a click.
        const double attack = std::min(1.0, t / 0.005);
        // The last 10 ms ramp to zero, since the decay alone may leave a step: 0.3 s at a decay of
        // 0.15 still has e^-2, about 0.14, left.
        const double tail = std::min(1.0, (length - t) / 0.01);
        const double envelope = attack * tail * std::exp(-t / decay);
        const double tone = std::sin(kSynthTonesTwoPi * hertz * t) + 0.3 * std::sin(kSynthTonesTwoPi * 2.0 * hertz * t);
        out[first + i] += static_cast<float>(level * envelope * tone);
    }
}

std::shared_ptr<engine::AudioClip> SynthTonesMake(std::string name, std::vector<float> samples) {
    // Guards against sums beyond full scale. With the overtone a note reaches at most 1.3 times
    // its level, so Hit stays within (0.45 + 0.2) * 1.3 = 0.845.
    for (float& sample : samples) sample = std::clamp(sample, -1.0f, 1.0f);
    return engine::AudioClip::Create(std::move(name), std::move(samples), 1, SynthTones::kFrequency);
}

}  // namespace

std::shared_ptr<engine::AudioClip> SynthTones::Hit() {
    std::vector<float> out(Frames(0.15), 0.0f);
    AddNote(out, 0.0, 0.15, 1318.5, 0.45, 0.04);
    // The higher partial decays faster, so the brightness goes first.
    AddNote(out, 0.0, 0.15, 1975.5, 0.2, 0.025);
    return SynthTonesMake("ice_hit", std::move(out));
}

std::shared_ptr<engine::AudioClip> SynthTones::Break() {
    const double length = 0.4;
    std::vector<float> out(Frames(length), 0.0f);
    // A fixed noise sequence, so the clip is the same every run.
    uint32_t noise = 0x9E3779B9u;
    // The pitch changes with every sample, so phase is accumulated; multiplying the current pitch
    // by t would bend the sweep.
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kFrequency;
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits are scaled to run from -1 to just below 1.
        const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        // Falls from 790 Hz at the start through about 348 Hz at 0.2 s towards 90 Hz.
        const double hertz = 700.0 * std::exp(-t * 5.0) + 90.0;
        phase += kSynthTonesTwoPi * hertz / kFrequency;
        const double envelope = std::min(1.0, t / 0.003) * std::exp(-t / 0.09) * std::min(1.0, (length - t) / 0.01);
        out[i] = static_cast<float>(envelope * (0.5 * white + 0.45 * std::sin(phase)));
    }
    return SynthTonesMake("ice_break", std::move(out));
}

std::shared_ptr<engine::AudioClip> SynthTones::End() {
    std::vector<float> out(Frames(0.9), 0.0f);
    // Notes start 0.15 s apart but last longer, so each rings into the next.
    AddNote(out, 0.0, 0.3, 523.25, 0.35, 0.15);
    AddNote(out, 0.15, 0.3, 659.25, 0.35, 0.15);
    AddNote(out, 0.3, 0.6, 783.99, 0.4, 0.25);
    return SynthTonesMake("game_end", std::move(out));
}

std::shared_ptr<engine::AudioClip> SynthTones::Tick() {
    std::vector<float> out(Frames(0.08), 0.0f);
    AddNote(out, 0.0, 0.08, 1760.0, 0.4, 0.015);
    return SynthTonesMake("timer_tick", std::move(out));
}

std::shared_ptr<engine::AudioClip> SynthTones::Win() {
    std::vector<float> out(Frames(1.2), 0.0f);
    AddNote(out, 0.0, 0.2, 523.25, 0.3, 0.12);
    AddNote(out, 0.12, 0.2, 659.25, 0.3, 0.12);
    AddNote(out, 0.24, 0.2, 783.99, 0.3, 0.12);
    // Ends at 1.16 s, inside the 1.2 s buffer.
    AddNote(out, 0.36, 0.8, 1046.5, 0.35, 0.35);
    return SynthTonesMake("result_win", std::move(out));
}

std::shared_ptr<engine::AudioClip> SynthTones::Tie() {
    std::vector<float> out(Frames(0.9), 0.0f);
    AddNote(out, 0.0, 0.45, 659.25, 0.3, 0.2);
    AddNote(out, 0.3, 0.6, 659.25, 0.3, 0.25);
    return SynthTonesMake("result_tie", std::move(out));
}

std::shared_ptr<engine::AudioClip> SynthTones::Background() {
    const double beat = 0.25;
    std::vector<float> out(Frames(16 * beat), 0.0f);
    // Four bars of a broken chord: C, A minor, F, G.
    const double chords[4][3] = {{261.63, 329.63, 392.0}, {220.0, 261.63, 329.63}, {174.61, 220.0, 261.63}, {196.0, 246.94, 293.66}};
    for (int bar = 0; bar < 4; ++bar) {
        for (int step = 0; step < 4; ++step) {
            // Steps play chord notes 0, 1, 2, 1; the first bar is 261.63, 329.63, 392.0, 329.63
            // Hz.
            const int note = step == 3 ? 1 : step;
            // Each note fills exactly one beat and fades out within it, so the buffer ends near
            // silence and the loop joins.
            AddNote(out, (bar * 4 + step) * beat, beat, chords[bar][note], 0.12, 0.12);
        }
    }
    return SynthTonesMake("ice_background", std::move(out));
}

}  // namespace Fizzmoor::Common
