#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Plays a sound once at its object's position, from scene-bound events: a default clip, or one of
// several picked by cumulative weight.
class AudioClipPlayer : public engine::Component {
public:
    struct ClipConfig {
        int32_t weight = 0;  // cumulative upper bound, ascending along the list
        std::shared_ptr<engine::AudioClip> clip;
    };

    std::shared_ptr<engine::AudioClip> defaultClip;
    std::vector<ClipConfig> clips;

    void PlayDefaultClip();
    void PlayRandomClip();

    // The entry a draw r in [0, last weight) picks: the first whose weight is greater than r.
    static int PickIndex(const std::vector<ClipConfig>& clips, int32_t r);

    // Plays a clip once at a point; the engine's one-shot player unless a test sets another.
    static void SetPlayer(std::function<void(std::shared_ptr<engine::AudioClip>, const glm::vec3&)> player);

private:
    void PlayOnce(const std::shared_ptr<engine::AudioClip>& clip);
};
