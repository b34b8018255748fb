#pragma once

namespace engine {

// The SDL audio output that drives the engine's mixer from SDL's audio thread. With
// SDL_AUDIODRIVER=dummy (headless runs, tests) it opens and pulls sound that goes nowhere.
// Open and Close on the main thread; an open device is closed at exit.
class AudioDevice {
public:
    // Opens the default output as float samples, adopting the rate and channel count SDL grants.
    // False, with a logged error, when there is no usable output; the game goes on silent.
    static bool Open();
    static void Close();
    static bool isOpen();
};

}  // namespace engine
