#pragma once

#include "buildingblocks/beatkit/AudioBeatDetector.h"
#include "engine/async/Awaitables.h"
#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/time/Time.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Rhythm {

// Base of the components that move a value (a colour, a scale) toward a beat value on each beat
// of a detector and relax it back to a rest value between beats. Resting (isOnBeat false) eases
// toward the rest value in OnFrame; beating (isOnBeat true) is owned by the beat routine, which
// runs once per frame until the value reaches the beat value and then calls ClaimBeatFinish.
// Main thread.
class AudioBeatBasedChanger : public engine::Component {
public:
    // The detector followed; subscribed to when this component is created.
    engine::Ref<AudioBeatDetector> audioBeatDetector;
    // From a beat until the beat movement has reached its target.
    bool isOnBeat = false;

    virtual void OnBeat() {}
    void ClaimBeatFinish() { isOnBeat = false; }

    void OnCreated() override;
    void OnDestroyed() override;

protected:
    // Stops the running beat routine and starts one that moves the value read by `read` toward
    // `target` over `timeToBeat` seconds (at once when not positive), handing each step to `apply`.
    template <class T>
    void StartBeatMovement(T target, float timeToBeat, std::function<T()> read, std::function<void(const T&)> apply);
    void StopBeatMovement();
    // A uniformly drawn colour of `beatColors` (its index stored in `randomIndex`); white when empty.
    static glm::vec4 PickBeatColor(const std::vector<glm::vec4>& beatColors, int32_t& randomIndex);

    // One rest step: `current` eased toward `rest` by rate × frame time, clamped to 0..1.
    template <class T>
    static T RestStep(const T& current, const T& rest, float rate) {
        return current + (rest - current) * std::clamp(rate * engine::Time::deltaTime(), 0.0f, 1.0f);
    }

private:
    template <class T>
    static engine::Task<> BeatMovement(engine::Ref<AudioBeatBasedChanger> self, T target, float timeToBeat,
                                       std::function<T()> read, std::function<void(const T&)> apply,
                                       engine::CancellationToken token);

    std::unique_ptr<engine::CancellationSource> movement_;
    engine::EventHandle beatHandle_ = 0;
};

template <class T>
void AudioBeatBasedChanger::StartBeatMovement(T target, float timeToBeat, std::function<T()> read,
                                              std::function<void(const T&)> apply) {
    StopBeatMovement();
    movement_ = std::make_unique<engine::CancellationSource>(
        engine::CancellationSource::CreateLinked({destroyCancellationToken()}));
    BeatMovement<T>(engine::Ref<AudioBeatBasedChanger>(this), target, timeToBeat, std::move(read), std::move(apply),
                    movement_->Token())
        .Forget("AudioBeatBasedChanger");
}

template <class T>
engine::Task<> AudioBeatBasedChanger::BeatMovement(engine::Ref<AudioBeatBasedChanger> self, T target, float timeToBeat,
                                                   std::function<T()> read, std::function<void(const T&)> apply,
                                                   engine::CancellationToken token) {
    const T start = read();
    T current = start;
    float timer = 0.0f;
    while (true) {
        if (glm::length(current - target) < 0.00001f) {
            if (AudioBeatBasedChanger* changer = self.get()) changer->ClaimBeatFinish();
            co_return;
        }
        const float ratio = timeToBeat > 0.0f ? std::clamp(timer / timeToBeat, 0.0f, 1.0f) : 1.0f;
        current = start + (target - start) * ratio;
        timer += engine::Time::deltaTime();
        apply(current);
        co_await engine::NextFrame(token);
    }
}

}  // namespace Rhythm
