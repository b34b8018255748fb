/*
 * Reads the output's rate, channel count and clock from the engine's mixer, each under the mixer's
 * lock.
 */
#include "engine/audio/AudioSettings.h"

#include "engine/audio/AudioMixer.h"

namespace engine {

int AudioSettings::outputSampleRate() { return AudioMixer::Instance().sampleRate(); }
int AudioSettings::speakerModeChannels() { return AudioMixer::Instance().channels(); }
double AudioSettings::dspTime() { return AudioMixer::Instance().dspTime(); }

}  // namespace engine
