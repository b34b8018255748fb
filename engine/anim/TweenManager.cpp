/*
 * Gives the running frame loop a manager of its own and steps its tweens once per update phase.
 * Tweens enter the list through Add; Update works on a copy of it, then erases those that are
 * inactive or nested. The look-ups filter that same list and return copies, so their callers can
 * kill or add tweens while looping over the result.
 */
#include "engine/anim/TweenManager.h"

#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace engine {
namespace {

struct Binding {
    // Compared with the running loop to notice a change of loop. The weak pointer beside it lets
    // this static outlive the manager without keeping it alive.
    FrameLoop* loop = nullptr;
    std::weak_ptr<TweenManager> manager;
};

Binding& CurrentBinding() {
    static Binding binding;
    return binding;
}

}  // namespace

TweenManager& TweenManager::Current() {
    FrameLoop* loop = FrameLoop::Current();
    if (!loop) {
        static TweenManager standalone;
        return standalone;
    }
    Binding& binding = CurrentBinding();
    std::shared_ptr<TweenManager> manager = binding.manager.lock();
    // An expired manager means its loop is gone, even if a new loop has the same address.
    if (!manager || binding.loop != loop) {
        // The loop's hook owns the manager, so it goes away with the loop.
        manager = std::make_shared<TweenManager>();
        loop->AddHook(FramePhase::Update, kUpdateOrder, "tweens", [manager] {
            manager->Update(Time::deltaTime(), Time::unscaledDeltaTime());
        });
        binding.loop = loop;
        binding.manager = manager;
    }
    return *manager;
}

TweenManager::TweenManager() = default;

// At teardown callbacks are not run (their owners may be gone), but awaiters end cancelled, so
// routines holding a tween do not keep it, and themselves, alive for ever.
TweenManager::~TweenManager() {
    // Emptied before any Abandon call, so nothing reached from there meets a half-walked list.
    std::vector<TweenPtr> tweens;
    tweens.swap(tweens_);
    for (auto& tween : tweens) tween->Abandon();
}

void TweenManager::Add(TweenPtr tween) {
    if (tween) tweens_.push_back(std::move(tween));
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
    // The copy keeps iteration valid when a callback calls Add, and keeps each tween alive through
    // its own update.
    std::vector<TweenPtr> tweens = tweens_;
    for (auto& tween : tweens) {
        if (!tween->nested_) tween->Update(scaledDelta, unscaledDelta);
    }
    std::erase_if(tweens_, [](const TweenPtr& tween) { return !tween->IsActive() || tween->nested_; });
}

std::vector<TweenPtr> TweenManager::All() const {
    std::vector<TweenPtr> out;
    for (const auto& tween : tweens_) {
        if (tween->IsActive() && !tween->nested_) out.push_back(tween);
    }
    return out;
}

std::vector<TweenPtr> TweenManager::ById(std::string_view id) const {
    std::vector<TweenPtr> out;
    for (const auto& tween : tweens_) {
        if (tween->IsActive() && !tween->nested_ && tween->id() == id) out.push_back(tween);
    }
    return out;
}

std::vector<TweenPtr> TweenManager::OfTarget(const Object* target, bool playingOnly) const {
    std::vector<TweenPtr> out;
    if (!target) return out;
    for (const auto& tween : tweens_) {
        if (!tween->IsActive() || tween->nested_ || tween->target() != target) continue;
        if (playingOnly && !tween->IsPlaying()) continue;
        out.push_back(tween);
    }
    return out;
}

void TweenManager::KillAll(bool complete) {
    for (auto& tween : All()) tween->Kill(complete);
}

}  // namespace engine
