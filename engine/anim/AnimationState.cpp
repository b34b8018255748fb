/*
 * Moves the entry at the head of each track forward in time, tells listeners what that step
 * passed, and poses a skeleton from the result. SetAnimation and AddAnimation look up a name and
 * build a chain of shared entries: the playing one sits in tracks_, later ones hang off its next
 * pointer. Update raises event keys, then completions, then hands the slot to the next entry once
 * its delay is reached, while Apply only reads the times. Handlers may replace tracks in the
 * middle of an update, so Update holds its own shared_ptr and compares it with the slot before
 * going on.
 */
#include "engine/anim/AnimationState.h"

#include "engine/anim/Skeleton.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

// The static empty string gives the reference something lasting to refer to when the entry has no
// animation.
const std::string& TrackEntry::animationName() const {
    static const std::string kNone;
    return animation ? animation->name : kNone;
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw std::invalid_argument("AnimationState: no skeleton data");
}

// Grows the list with empty slots on demand. Callers reject negative indices first, since the cast
// would turn them into huge sizes. The reference is good only until the list grows again, which a
// handler can cause.
std::shared_ptr<TrackEntry>& AnimationState::Track(int trackIndex) {
    if (static_cast<size_t>(trackIndex) >= tracks_.size()) tracks_.resize(static_cast<size_t>(trackIndex) + 1);
    return tracks_[static_cast<size_t>(trackIndex)];
}

void AnimationState::StartEntry(TrackEntry& entry) { onStart.Invoke(entry); }

void AnimationState::Complete(TrackEntry& entry) {
    onComplete.Invoke(entry);
    entry.complete.Invoke(entry);
}

void AnimationState::RaiseEvents(TrackEntry& entry, float from, float to) {
    if (!entry.animation || entry.animation->events.empty() || to < 0.0f || to <= from) return;
    const SkeletonAnimation& animation = *entry.animation;
    const float duration = animation.duration;
    // An entry at 0 has not played yet (its time only grows), so a key at 0 is still ahead.
    const float start = from <= 0.0f ? -1.0f : from;
    // Matches are gathered before a handler runs; the name pointers refer to data kept alive by
    // data_.
    std::vector<std::pair<float, const std::string*>> passed;
    const auto collect = [&](float end, float offset) {
        for (const SkeletonEventKey& key : animation.events) {
            const float at = offset + key.time;
            // Without the duration test, a key beyond the end of a looping animation would be
            // raised during a later loop.
            if (key.time <= duration && at > start && at <= end) passed.emplace_back(at, &key.name);
        }
    };
    if (!entry.loop || duration <= 0.0f) {
        collect(std::min(to, std::max(duration, 0.0f)), 0.0f);
    } else {
        // With duration 2 and a step from 1.5 to 4.5, loops 0 to 2 are scanned; a key at 0.5 gives
        // 0.5, 2.5 and 4.5, and the last two are raised.
        const int first = start < 0.0f ? 0 : static_cast<int>(std::floor(start / duration));
        const int last = static_cast<int>(std::floor(to / duration));
        for (int loop = first; loop <= last; ++loop) collect(to, static_cast<float>(loop) * duration);
    }
    // In the order play passed them; keys at one time in the animation's order.
    std::stable_sort(passed.begin(), passed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, name] : passed) {
        onEvent.Invoke(entry, *name);
        entry.event.Invoke(entry, *name);
    }
}

TrackEntry* AnimationState::SetAnimation(int trackIndex, std::string_view animationName, bool loop) {
    const SkeletonAnimation* animation = data_->FindAnimation(animationName);
    if (!animation || trackIndex < 0) {
        LogError("AnimationState: no animation '" + std::string(animationName) + "' for track " +
                 std::to_string(trackIndex));
        return nullptr;
    }
    // Done only after the lookup succeeded, so a wrong name leaves the track playing.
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
        // A waiting entry counts up from minus its delay: with a delay of 0.5 it starts once
        // Update has added half a second.
        entry->trackTime = -entry->delay;
        head = entry;
        if (entry->trackTime >= 0.0f) StartEntry(*entry);
        return entry.get();
    }
    TrackEntry* last = head.get();
    while (last->next) last = last->next.get();
    // After an entry of duration 2, a delay of -0.5 starts this one at 1.5. A looping predecessor
    // counts as one loop here.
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
    // The slot is emptied before onEnd, so handlers see a free track. Queued entries go with the
    // old one, without an onEnd of their own.
    std::shared_ptr<TrackEntry> old = std::move(tracks_[static_cast<size_t>(trackIndex)]);
    if (old) onEnd.Invoke(*old);
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
}

void AnimationState::Update(float deltaSeconds) {
    if (deltaSeconds < 0.0f) deltaSeconds = 0.0f;
    // Indexed and bounded by the current size because a handler may add tracks, which would
    // invalidate iterators.
    for (size_t i = 0; i < tracks_.size(); ++i) {
        std::shared_ptr<TrackEntry> entry = tracks_[i];
        if (!entry) continue;
        const bool waiting = entry->trackTime < 0.0f;
        const float before = entry->trackTime;
        entry->trackTime += deltaSeconds;
        if (waiting && entry->trackTime >= 0.0f) StartEntry(*entry);
        if (tracks_[i] == entry) RaiseEvents(*entry, before, entry->trackTime);
        // Hand over to queued entries whose start time has come, carrying the leftover time.
        while (entry && tracks_[i] == entry) {
            const float duration = entry->animation->duration;
            if (entry->trackTime >= 0.0f) {
                // Duration 2 at time 5 gives 2 loops, and a step that crosses several loops
                // completes each in turn. A zero duration counts as one loop, so the entry
                // completes once instead of dividing by zero.
                const int loops = duration > 0.0f ? static_cast<int>(std::floor(entry->trackTime / duration)) : 1;
                const int reached = entry->loop ? loops : std::min(loops, 1);
                while (entry->completedLoops < reached && tracks_[i] == entry) {
                    ++entry->completedLoops;
                    Complete(*entry);
                }
            }
            if (tracks_[i] != entry) break;  // a handler replaced the track
            std::shared_ptr<TrackEntry> next = entry->next;
            if (!next || entry->trackTime < next->delay) break;
            // An entry at 2.3 whose successor has delay 2 hands over 0.3 seconds. The surrounding
            // loop then repeats with the successor, so one long step can run through several short
            // entries.
            next->trackTime = entry->trackTime - next->delay;
            tracks_[i] = next;
            onEnd.Invoke(*entry);
            StartEntry(*next);
            // Starting from -1 lets a key at 0 through even when no time is left over; from 0 the
            // range would be empty.
            if (tracks_[i] == next) RaiseEvents(*next, -1.0f, next->trackTime);
            entry = next;
        }
    }
}

bool AnimationState::Apply(Skeleton& skeleton) const {
    bool applied = false;
    for (const auto& entry : tracks_) {
        // An entry still in its delay poses nothing. A finished non-looping entry stays on its
        // track and is still applied until it is replaced, cleared or followed by another.
        if (!entry || entry->trackTime < 0.0f) continue;
        entry->animation->Apply(skeleton, entry->trackTime, entry->loop);
        applied = true;
    }
    return applied;
}

}  // namespace engine
