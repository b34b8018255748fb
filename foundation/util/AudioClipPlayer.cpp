/*
 * Plays clips at the object's position, through a replacement player if one is set and through the
 * engine otherwise. Default and random playback both end in PlayOnce, which ignores a null clip.
 * The replacement is shared by all instances.
 */
#include "foundation/util/AudioClipPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"

namespace {
std::function<void(std::shared_ptr<engine::AudioClip>, const glm::vec3&)>& Player() {
    static std::function<void(std::shared_ptr<engine::AudioClip>, const glm::vec3&)> player;
    return player;
}
}  // namespace

void AudioClipPlayer::SetPlayer(std::function<void(std::shared_ptr<engine::AudioClip>, const glm::vec3&)> player) {
    Player() = std::move(player);
}

void AudioClipPlayer::PlayOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) return;
    glm::vec3 at = transform().position();
    if (Player()) {
        Player()(clip, at);
    } else {
        engine::AudioSource::PlayClipAtPoint(clip, at);
    }
}

void AudioClipPlayer::PlayDefaultClip() { PlayOnce(defaultClip); }

// Binary search for the first weight above r, with the answer kept in (lo, hi]. For weights 10,
// 30, 60 and r = 30, lo moves to 0, then 1, and 2 is returned. An empty list gives -1.
int AudioClipPlayer::PickIndex(const std::vector<ClipConfig>& clips, int32_t r) {
    int lo = -1;
    int hi = static_cast<int>(clips.size()) - 1;
    while (hi - lo > 1) {
        int mid = (hi + lo) / 2;
        if (r < clips[mid].weight) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi;
}

void AudioClipPlayer::PlayRandomClip() {
    if (clips.empty()) return;
    int32_t r = engine::Random::Range(0, clips.back().weight);
    PlayOnce(clips[PickIndex(clips, r)].clip);
}
