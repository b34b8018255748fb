#pragma once

#include "engine/anim/SkeletonData.h"
#include "engine/reactive/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Skeleton;

// One animation placed on a track: playing now, or queued after the one before it.
struct TrackEntry {
    const SkeletonAnimation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    // Seconds after the previous entry's start at which this one starts (for the first entry of
    // an empty track: after it was added).
    float delay = 0.0f;
    // Seconds played of this entry; negative while its delay is still running.
    float trackTime = 0.0f;
    // Completed loops (1 once a non-looping entry reached its end).
    int completedLoops = 0;
    // The entry queued after this one.
    std::shared_ptr<TrackEntry> next;
    // This entry's own share of the state's onComplete and onEvent, raised after those.
    Event<TrackEntry&> complete;
    Event<TrackEntry&, const std::string&> event;

    const std::string& animationName() const;
};

// Plays skeleton animations on numbered tracks, each with a queue. Setting an animation replaces
// what a track plays (and its queue); adding one queues it after the track's last entry. Tracks are
// applied in index order, so a higher track overrides the bones a lower one keys. No cross-fading.
// Advanced by Update with seconds of the caller's clock (SkeletonGraphic: scaled frame time).
// Main thread; the events run inside Update and may set or add animations.
class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    // Raised when an entry starts playing, each time it completes a loop (or its end), and when
    // it is replaced or cleared.
    Event<TrackEntry&> onStart;
    Event<TrackEntry&> onComplete;
    Event<TrackEntry&> onEnd;
    // Raised with the key's name each time an entry's play passes one of its animation's event
    // keys (once per loop for looping entries; a key at 0 when the entry starts).
    Event<TrackEntry&, const std::string&> onEvent;

    // Null (and nothing changes) when the data has no animation of that name or the track is negative.
    TrackEntry* SetAnimation(int trackIndex, std::string_view animationName, bool loop);
    // `delay` > 0: seconds after the previous entry starts; <= 0: the previous entry's duration plus
    // `delay`. On an empty track the entry starts after `delay` (at once when <= 0).
    TrackEntry* AddAnimation(int trackIndex, std::string_view animationName, bool loop, float delay);
    // The entry playing on the track; null when none.
    TrackEntry* GetCurrent(int trackIndex) const;
    // The entries of a track, playing first; empty for an empty track.
    std::vector<const TrackEntry*> Queue(int trackIndex) const;
    void ClearTrack(int trackIndex);
    void ClearTracks();

    void Update(float deltaSeconds);
    // Poses the skeleton from every track's current entry; false when nothing plays.
    bool Apply(Skeleton& skeleton) const;

private:
    std::shared_ptr<TrackEntry>& Track(int trackIndex);
    void StartEntry(TrackEntry& entry);
    void Complete(TrackEntry& entry);
    // Raises the event keys passed in (from, to] of the entry's track time; from <= 0 includes 0.
    void RaiseEvents(TrackEntry& entry, float from, float to);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
};

}  // namespace engine
