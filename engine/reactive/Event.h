#pragma once

#include "engine/base/FailureReport.h"
#include "engine/reactive/Subscription.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// Identifies one handler of an Event; 0 is "none".
using EventHandle = int64_t;

// A multicast callback list (a delegate with add and remove). Invoke calls the handlers of that
// moment synchronously in the order they were added; a handler removed during an Invoke is not
// called after its removal; one added during an Invoke is called from the next Invoke on.
// Adding, removing and invoking are safe from any thread. A throwing handler is reported to
// FailureReport and the others still run. Invoking with no handler does nothing.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // `owner` (optional) lets RemoveOwner drop every handler of one object, and lets Set keep
    // a single registration per owner.
    EventHandle Add(Handler handler, const void* owner = nullptr) {
        auto entry = std::make_shared<Entry>();
        entry->handler = std::move(handler);
        entry->owner = owner;
        std::lock_guard lock(mutex_);
        entry->id = nextId_++;
        entries_.push_back(entry);
        return entry->id;
    }

    // Replaces every handler of `owner` with this one.
    EventHandle Set(const void* owner, Handler handler) {
        RemoveOwner(owner);
        return Add(std::move(handler), owner);
    }

    void Remove(EventHandle handle) {
        RemoveIf([handle](const Entry& entry) { return entry.id == handle; });
    }
    void RemoveOwner(const void* owner) {
        if (owner == nullptr) return;
        RemoveIf([owner](const Entry& entry) { return entry.owner == owner; });
    }
    void Clear() {
        RemoveIf([](const Entry&) { return true; });
    }

    // The handler as a subscription, so it can be bound to an owner's lifetime with AddTo.
    Subscription Subscribe(Handler handler) {
        EventHandle handle = Add(std::move(handler));
        std::weak_ptr<bool> alive = alive_;
        return Subscription([this, alive, handle] {
            if (alive.lock()) Remove(handle);
        });
    }

    bool HasHandlers() const {
        std::lock_guard lock(mutex_);
        return !entries_.empty();
    }
    bool Contains(const void* owner) const {
        std::lock_guard lock(mutex_);
        for (const auto& entry : entries_) {
            if (entry->owner == owner) return true;
        }
        return false;
    }

    void Invoke(Args... args) const {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(mutex_);
            if (entries_.empty()) return;
            snapshot = entries_;
        }
        for (const auto& entry : snapshot) {
            if (entry->removed.load(std::memory_order_acquire)) continue;
            try {
                entry->handler(args...);
            } catch (...) {
                FailureReport::Unobserved("event handler", std::current_exception());
            }
        }
    }

private:
    struct Entry {
        EventHandle id = 0;
        const void* owner = nullptr;
        Handler handler;
        std::atomic<bool> removed{false};
    };

    template <class Predicate>
    void RemoveIf(Predicate predicate) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const std::shared_ptr<Entry>& entry) {
            if (!predicate(*entry)) return false;
            entry->removed.store(true, std::memory_order_release);
            return true;
        });
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    EventHandle nextId_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
