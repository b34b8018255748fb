/*
 * Spreads a cancel request to the registered callbacks. Source, tokens and registrations meet in
 * one CancellationState, whose mutex guards the callback list. Cancel sets the flag once, takes
 * the list and runs it; a registration holds the state weakly and removes its entry when disposed
 * or destroyed. A linked source is cancelled through callbacks on the tokens it follows.
 */
#include "engine/base/Cancellation.h"

namespace engine {

CancellationRegistration::CancellationRegistration(std::weak_ptr<detail::CancellationState> state, int id)
    : state_(std::move(state)), id_(id) {}

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {
    // Id 0 marks a registration as empty, so the moved-from object's destructor removes nothing.
    other.id_ = 0;
}

CancellationRegistration& CancellationRegistration::operator=(CancellationRegistration&& other) noexcept {
    if (this != &other) {
        Dispose();
        state_ = std::move(other.state_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

CancellationRegistration::~CancellationRegistration() { Dispose(); }

void CancellationRegistration::Dispose() {
    if (id_ == 0) return;
    if (auto state = state_.lock()) {
        std::lock_guard lock(state->mutex);
        std::erase_if(state->callbacks, [this](const auto& entry) { return entry.first == id_; });
    }
    id_ = 0;
    state_.reset();
}

bool CancellationToken::IsCancellationRequested() const {
    return state_ && state_->cancelled.load(std::memory_order_acquire);
}

void CancellationToken::ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
}

CancellationRegistration CancellationToken::Register(std::function<void()> callback) const {
    if (!state_) return {};
    {
        std::lock_guard lock(state_->mutex);
        // Checked under the lock CancelState takes, so a callback is either in the list before it
        // is swapped out or sees the flag here and runs at once.
        if (!state_->cancelled.load(std::memory_order_acquire)) {
            int id = state_->nextId++;
            state_->callbacks.emplace_back(id, std::move(callback));
            return CancellationRegistration(state_, id);
        }
    }
    callback();
    return {};
}

CancellationSource::CancellationSource()
    : state_(std::make_shared<detail::CancellationState>()),
      links_(std::make_shared<std::vector<CancellationRegistration>>()) {}

CancellationSource CancellationSource::CreateLinked(const std::vector<CancellationToken>& tokens) {
    CancellationSource source;
    std::weak_ptr<detail::CancellationState> weak = source.state_;
    for (const CancellationToken& token : tokens) {
        // A weak capture, so the followed token does not keep this source's state alive. If that
        // token is already cancelled, Register runs this at once and the source is returned
        // cancelled.
        source.links_->push_back(token.Register([weak] {
            if (auto state = weak.lock()) CancelState(*state);
        }));
    }
    return source;
}

void CancellationSource::Cancel() { CancelState(*state_); }

void CancellationSource::CancelState(detail::CancellationState& state) {
    std::vector<std::pair<int, std::function<void()>>> callbacks;
    {
        std::lock_guard lock(state.mutex);
        if (state.cancelled.exchange(true, std::memory_order_acq_rel)) return;
        // Taken out under the lock and run after it, so a callback can register or dispose without
        // waiting for the mutex. Disposing of a registration after this point no longer stops its
        // callback.
        callbacks.swap(state.callbacks);
    }
    for (auto& [id, callback] : callbacks) callback();
}

bool CancellationSource::IsCancellationRequested() const {
    return state_->cancelled.load(std::memory_order_acquire);
}

}  // namespace engine
