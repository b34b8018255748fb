#pragma once

#include "engine/base/FailureReport.h"
#include "engine/reactive/Observable.h"
#include "engine/reactive/Observer.h"
#include "engine/reactive/Subscription.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

namespace detail {

// Multicast core shared by Subject, ReactiveProperty and the observables they hand out.
//
// Delivery contract:
// - every value reaches every subscriber in subscription order, one value to all before the next;
// - a value pushed while a delivery is running (from a handler, or from another thread) is queued
//   and delivered by the thread already delivering, after the current value; the pushing call
//   returns at once. So nested publication never reorders values;
// - a subscriber added during a delivery receives only later values; one removed during a
//   delivery receives nothing more, not even the rest of the current value;
// - a throwing handler is reported to FailureReport and stays subscribed;
// - after an error or completion, later pushes are dropped and late subscribers are told the end.
template <class T>
class SubjectCore : public std::enable_shared_from_this<SubjectCore<T>> {
public:
    Subscription Subscribe(Observer<T> observer) {
        auto slot = std::make_shared<Slot>();
        slot->observer = std::move(observer);
        {
            std::unique_lock lock(mutex_);
            if (ended_) {
                auto error = endError_;
                lock.unlock();
                if (error) {
                    slot->observer.Error(error);
                } else {
                    slot->observer.Completed();
                }
                return Subscription();
            }
            slots_.push_back(slot);
        }
        std::weak_ptr<SubjectCore> weak = this->shared_from_this();
        return Subscription([weak, slot] {
            slot->active = false;
            if (auto core = weak.lock()) core->Remove(slot);
        });
    }

    void Push(const T& value) { Enqueue(Item{value, nullptr, false}); }
    void Error(std::exception_ptr error) { Enqueue(Item{std::nullopt, error, true}); }
    void Complete() { Enqueue(Item{std::nullopt, nullptr, true}); }

    bool HasObservers() const {
        std::lock_guard lock(mutex_);
        return !slots_.empty();
    }
    bool IsEnded() const {
        std::lock_guard lock(mutex_);
        return ended_;
    }

private:
    struct Slot {
        Observer<T> observer;
        // Read and written only by the delivering thread or under the core's mutex.
        std::atomic<bool> active{true};
    };
    struct Item {
        std::optional<T> value;
        std::exception_ptr error;
        bool terminal;
    };

    void Remove(const std::shared_ptr<Slot>& slot) {
        std::lock_guard lock(mutex_);
        std::erase(slots_, slot);
    }

    void Enqueue(Item item) {
        std::unique_lock lock(mutex_);
        if (ended_ || endQueued_) return;
        if (item.terminal) endQueued_ = true;
        queue_.push_back(std::move(item));
        if (delivering_) return;
        delivering_ = true;
        while (!queue_.empty()) {
            Item current = std::move(queue_.front());
            queue_.pop_front();
            std::vector<std::shared_ptr<Slot>> snapshot = slots_;
            if (current.terminal) {
                ended_ = true;
                endError_ = current.error;
                slots_.clear();
            }
            lock.unlock();
            for (const auto& slot : snapshot) {
                if (!slot->active) continue;
                try {
                    if (current.value) {
                        slot->observer.Next(*current.value);
                    } else if (current.error) {
                        slot->observer.Error(current.error);
                    } else {
                        slot->observer.Completed();
                    }
                } catch (...) {
                    FailureReport::Unobserved("stream handler", std::current_exception());
                }
            }
            lock.lock();
        }
        delivering_ = false;
    }

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Slot>> slots_;
    std::deque<Item> queue_;
    bool delivering_ = false;
    bool ended_ = false;
    bool endQueued_ = false;
    std::exception_ptr endError_;
};

}  // namespace detail

// A hot multicast stream: values pushed with OnNext reach the subscribers of that moment.
// Safe to subscribe, unsubscribe and push from any thread (handlers run on the pushing or the
// delivering thread; see detail::SubjectCore for the delivery contract).
// Destroying the subject completes every subscriber.
template <class T>
class Subject {
public:
    Subject() : core_(std::make_shared<detail::SubjectCore<T>>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    ~Subject() { core_->Complete(); }

    void OnNext(const T& value) { core_->Push(value); }
    void OnError(std::exception_ptr error) { core_->Error(error); }
    void OnCompleted() { core_->Complete(); }

    Subscription Subscribe(Observer<T> observer) const { return core_->Subscribe(std::move(observer)); }
    Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void(std::exception_ptr)> onError = {},
                           std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onError), std::move(onCompleted)});
    }

    // The stream of this subject; it stays valid (and silent) after the subject is gone.
    Observable<T> AsObservable() const {
        std::weak_ptr<detail::SubjectCore<T>> weak = core_;
        return Observable<T>([weak](Observer<T> observer) {
            if (auto core = weak.lock()) return core->Subscribe(std::move(observer));
            observer.Completed();
            return Subscription();
        });
    }

    bool HasObservers() const { return core_->HasObservers(); }

private:
    std::shared_ptr<detail::SubjectCore<T>> core_;
};

}  // namespace engine
