/*
 * Passes sound from an engine tap on to the MediaWriter, stamped with the clock at the moment of
 * each commit. A constructor hangs a tap on a listener or a source, and the tap calls Commit on a
 * Sink that it shares with this object. The destructor takes the tap off again.
 */
#include "platform/recording/AudioInput.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"

#include <stdexcept>

namespace platform {

// Shared with the tap, which runs on the audio thread.
struct AudioInput::Sink {
    std::shared_ptr<MediaWriter> writer;
    std::shared_ptr<IClock> clock;
    std::atomic<bool> failed{false};

    void Commit(const float* interleaved, int frames, int channels) {
        // Once a commit has failed, later blocks return here without reaching the writer.
        if (failed.load()) return;
        try {
            writer->CommitSamples(interleaved, frames * channels, clock->timestamp());
        } catch (const std::exception& e) {
            // The exchange lets a single caller log, even if two commits fail together.
            if (!failed.exchange(true)) engine::LogError(std::string("AudioInput: sound recording stopped: ") + e.what());
        }
    }
};

AudioInput::AudioInput(std::shared_ptr<MediaWriter> writer, std::shared_ptr<IClock> clock,
                       engine::AudioListener& listener)
    : sink_(std::make_shared<Sink>()), listener_(&listener) {
    if (!writer || !clock) throw std::invalid_argument("AudioInput: a writer and a clock are required");
    sink_->writer = std::move(writer);
    sink_->clock = std::move(clock);
    // The tap owns a share of the sink, so the sink lives as long as the tap does.
    listener.SetTap([sink = sink_](const float* samples, int frames, int channels) { sink->Commit(samples, frames, channels); });
}

AudioInput::AudioInput(std::shared_ptr<MediaWriter> writer, std::shared_ptr<IClock> clock, engine::AudioSource& source)
    : sink_(std::make_shared<Sink>()), source_(&source) {
    if (!writer || !clock) throw std::invalid_argument("AudioInput: a writer and a clock are required");
    sink_->writer = std::move(writer);
    sink_->clock = std::move(clock);
    source.SetTap([sink = sink_](const float* samples, int frames, int channels) { sink->Commit(samples, frames, channels); },
                  false);
}

AudioInput::~AudioInput() {
    // Each constructor sets just one of the two refs; the other stays empty and is passed over.
    if (engine::AudioListener* listener = listener_.get()) listener->SetTap({});
    if (engine::AudioSource* source = source_.get()) source->SetTap({}, true);
}

}  // namespace platform
