#pragma once

namespace engine {

// The engine's audio output format and DSP clock. Any thread.
class AudioSettings {
public:
    // Sample frames per second of the output.
    static int outputSampleRate();
    // The speaker mode as a channel count: 1 mono, 2 stereo.
    static int speakerModeChannels();
    // Seconds of output mixed so far; scheduled play is measured on it. It advances in blocks,
    // as the output device asks for sound.
    static double dspTime();
};

}  // namespace engine
