#include "engine/anim/AnimationState.h"

#include "engine/anim/Skeleton.h"
#include "engine/base/Log.h"

#include <cmath>
#include <stdexcept>

namespace engine {

const std::string& TrackEntry::animationName() const {
    static const std::string kNone;
    return animation ? animation->name : kNone;
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw std::invalid_argument("AnimationState: no skeleton data");
}

std::shared_ptr<TrackEntry>& AnimationState::Track(int trackIndex) {
    if (static_cast<size_t>(trackIndex) >= tracks_.size()) tracks_.resize(static_cast<size_t>(trackIndex) + 1);
    return tracks_[static_cast<size_t>(trackIndex)];
}

void AnimationState::StartEntry(TrackEntry& entry) { onStart.Invoke(entry); }

TrackEntry* AnimationState::SetAnimation(int trackIndex, std::string_view animationName, bool loop) {
    const SkeletonAnimation* animation = data_->FindAnimation(animationName);
    if (!animation || trackIndex < 0) {
        LogError("AnimationState: no animation '" + std::string(animationName) + "' for track " +
                 std::to_string(trackIndex));
        return nullptr;
    }
    ClearTrack(trackIndex);
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = animation;
    entry->trackIndex = trackIndex;
    entry->loop = loop;
    Track(trackIndex) = entry;
    StartEntry(*entry);
    return entry.get();
}

TrackEntry* AnimationState::AddAnimation(int trackIndex, std::string_view animationName, bool loop, float delay) {
    const SkeletonAnimation* animation = data_->FindAnimation(animationName);
    if (!animation || trackIndex < 0) {
        LogError("AnimationState: no animation '" + std::string(animationName) + "' for track " +
                 std::to_string(trackIndex));
        return nullptr;
    }
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = animation;
    entry->trackIndex = trackIndex;
    entry->loop = loop;
    std::shared_ptr<TrackEntry>& head = Track(trackIndex);
    if (!head) {
        entry->delay = delay > 0.0f ? delay : 0.0f;
        entry->trackTime = -entry->delay;
        head = entry;
        if (entry->trackTime >= 0.0f) StartEntry(*entry);
        return entry.get();
    }
    TrackEntry* last = head.get();
    while (last->next) last = last->next.get();
    entry->delay = delay > 0.0f ? delay : last->animation->duration + delay;
    if (entry->delay < 0.0f) entry->delay = 0.0f;
    last->next = entry;
    return entry.get();
}

TrackEntry* AnimationState::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(trackIndex)].get();
}

std::vector<const TrackEntry*> AnimationState::Queue(int trackIndex) const {
    std::vector<const TrackEntry*> out;
    for (const TrackEntry* entry = GetCurrent(trackIndex); entry; entry = entry->next.get()) out.push_back(entry);
    return out;
}

void AnimationState::ClearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return;
    std::shared_ptr<TrackEntry> old = std::move(tracks_[static_cast<size_t>(trackIndex)]);
    if (old) onEnd.Invoke(*old);
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
}

void AnimationState::Update(float deltaSeconds) {
    if (deltaSeconds < 0.0f) deltaSeconds = 0.0f;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        std::shared_ptr<TrackEntry> entry = tracks_[i];
        if (!entry) continue;
        const bool waiting = entry->trackTime < 0.0f;
        entry->trackTime += deltaSeconds;
        if (waiting && entry->trackTime >= 0.0f) StartEntry(*entry);
        // Hand over to queued entries whose start time has come, carrying the leftover time.
        while (entry && tracks_[i] == entry) {
            const float duration = entry->animation->duration;
            if (entry->trackTime >= 0.0f) {
                const int loops = duration > 0.0f ? static_cast<int>(std::floor(entry->trackTime / duration)) : 1;
                const int reached = entry->loop ? loops : std::min(loops, 1);
                while (entry->completedLoops < reached && tracks_[i] == entry) {
                    ++entry->completedLoops;
                    onComplete.Invoke(*entry);
                }
            }
            if (tracks_[i] != entry) break;  // a handler replaced the track
            std::shared_ptr<TrackEntry> next = entry->next;
            if (!next || entry->trackTime < next->delay) break;
            next->trackTime = entry->trackTime - next->delay;
            tracks_[i] = next;
            onEnd.Invoke(*entry);
            StartEntry(*next);
            entry = next;
        }
    }
}

bool AnimationState::Apply(Skeleton& skeleton) const {
    bool applied = false;
    for (const auto& entry : tracks_) {
        if (!entry || entry->trackTime < 0.0f) continue;
        entry->animation->Apply(skeleton, entry->trackTime, entry->loop);
        applied = true;
    }
    return applied;
}

}  // namespace engine
