/*
 * Builds a timeline of tweens and callbacks and plays it by seeking the children to the sequence's
 * own time. Place and InsertCallback store entries with a start time and stretch duration_;
 * ApplyLoopTime later turns the loop time into a local time for each tween and fires the callbacks
 * passed since lastTime_.
 */
#include "engine/anim/Sequence.h"

#include "engine/anim/TweenManager.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace engine {

Sequence::Sequence() = default;

std::shared_ptr<Sequence> Sequence::Create() {
    auto sequence = std::make_shared<Sequence>();
    TweenManager::Current().Add(sequence);
    return sequence;
}

void Sequence::Place(float start, const TweenPtr& tween) {
    if (!tween || tween.get() == this) return;
    if (tween->nested_ || !tween->IsActive()) {
        LogWarning("Sequence: a tween that is killed or already in a sequence cannot be added");
        return;
    }
    tween->nested_ = true;
    tween->playing_ = false;
    entries_.push_back({start, tween, {}});
    lastStart_ = start;
    // Only an entry reaching past the end lengthens the timeline. After appending 2 s and joining
    // 3 s, both start at 0 and the next Append starts at 3.
    duration_ = std::max(duration_, start + tween->TotalNestedLength());
}

Sequence& Sequence::Append(const TweenPtr& tween) {
    Place(duration_, tween);
    return *this;
}

Sequence& Sequence::Join(const TweenPtr& tween) {
    Place(lastStart_, tween);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenPtr& tween) {
    Place(std::max(0.0f, atSeconds), tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    duration_ += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    seconds = std::max(0.0f, seconds);
    for (auto& entry : entries_) entry.start += seconds;
    lastStart_ += seconds;
    duration_ += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(Callback callback) {
    return InsertCallback(duration_, std::move(callback));
}

Sequence& Sequence::InsertCallback(float atSeconds, Callback callback) {
    atSeconds = std::max(0.0f, atSeconds);
    entries_.push_back({atSeconds, nullptr, std::move(callback)});
    duration_ = std::max(duration_, atSeconds);
    return *this;
}

void Sequence::ApplyLoopTime(int loop, float loopTime, bool forward, bool toEnd) {
    if (duration_ <= 0.0f && toEnd) loopTime = 0.0f;
    // A new loop replays its callbacks from its start.
    float previous = loop != lastLoop_ ? -1.0f : lastTime_;
    lastLoop_ = loop;
    // Back at the start, callbacks at time 0 are due again on the way forward.
    lastTime_ = (!forward && loopTime <= 0.0f) ? -1.0f : loopTime;
    // Copied: a callback may add to or kill this sequence.
    std::vector<Entry> entries = entries_;
    auto visit = [&](const Entry& entry) {
        if (!IsActive()) return;
        if (entry.tween) {
            float local = loopTime - entry.start;
            // Going backwards, tweens not yet reached are held at their start; going forward they
            // stay untouched until their time comes.
            if (local < 0.0f && !forward) local = 0.0f;
            if (local < 0.0f) return;
            entry.tween->SeekNested(std::min(local, entry.tween->TotalNestedLength()), forward);
        } else if (forward && entry.callback && entry.start > previous && entry.start <= loopTime) {
            // The window excludes `previous` and includes loopTime, so a callback at 1.0 fires
            // once when the time goes from 0.9 to 1.1.
            Callback callback = entry.callback;
            callback();
        }
    };
    if (forward) {
        for (const auto& entry : entries) visit(entry);
    } else {
        // Latest entries first, so where two tweens drive the same property the earlier one has
        // the last word.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) visit(*it);
    }
}

// The children end with the sequence, in the same way it ended.
void Sequence::OnKilled(bool abandoned) {
    for (auto& entry : entries_) {
        if (!entry.tween) continue;
        if (abandoned) entry.tween->Abandon();
        else entry.tween->Kill();
    }
}

}  // namespace engine
