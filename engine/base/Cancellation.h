#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace engine {

// Thrown into a routine whose wait was cancelled.
class OperationCanceledException : public std::runtime_error {
public:
    OperationCanceledException() : std::runtime_error("operation was cancelled") {}
};

namespace detail {
struct CancellationState;
}

// Ends a callback registration when destroyed or disposed. Move-only.
class [[nodiscard]] CancellationRegistration {
public:
    CancellationRegistration() = default;
    CancellationRegistration(std::weak_ptr<detail::CancellationState> state, int id);
    CancellationRegistration(CancellationRegistration&& other) noexcept;
    CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
    CancellationRegistration(const CancellationRegistration&) = delete;
    CancellationRegistration& operator=(const CancellationRegistration&) = delete;
    ~CancellationRegistration();

    void Dispose();

private:
    std::weak_ptr<detail::CancellationState> state_;
    int id_ = 0;
};

// A view of a cancellation source. A default token can never be cancelled.
// Copyable and cheap; safe to read from any thread.
class CancellationToken {
public:
    CancellationToken() = default;
    explicit CancellationToken(std::shared_ptr<detail::CancellationState> state) : state_(std::move(state)) {}

    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const;
    bool CanBeCanceled() const { return state_ != nullptr; }
    void ThrowIfCancellationRequested() const;

    // Runs `callback` once when the source is cancelled, on the cancelling thread, synchronously
    // inside Cancel(); at once when it already is. The callback must not throw.
    // A callback being run while the registration is disposed on another thread may still run once.
    CancellationRegistration Register(std::function<void()> callback) const;

    bool operator==(const CancellationToken& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<detail::CancellationState> state_;
};

// Owns cancellation. Copies share one state, so a copy cancels the same tokens.
class CancellationSource {
public:
    CancellationSource();

    // A source that is cancelled as soon as any of `tokens` is (or already was).
    static CancellationSource CreateLinked(const std::vector<CancellationToken>& tokens);

    // Marks the source cancelled and runs every registered callback, in registration order,
    // on this thread. Later calls do nothing.
    void Cancel();
    bool IsCancellationRequested() const;
    CancellationToken Token() const { return CancellationToken(state_); }

private:
    static void CancelState(detail::CancellationState& state);

    std::shared_ptr<detail::CancellationState> state_;
    std::shared_ptr<std::vector<CancellationRegistration>> links_;
};

namespace detail {

struct CancellationState {
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> callbacks;
};

}  // namespace detail

}  // namespace engine
