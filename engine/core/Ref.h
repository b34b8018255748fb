#pragma once

#include "engine/core/Object.h"

#include <memory>

namespace engine {

// A weak handle to a scene object or component: it reads as empty once the object has been
// destroyed, so a stored reference can be tested for "still alive" before use.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object) {
        if (object) control_ = object->control();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return (control_ && control_->alive.load(std::memory_order_relaxed)) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        control_.reset();
    }

    // Same object, alive or not.
    bool operator==(const Ref& other) const { return control_ == other.control_; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<detail::ObjectControl> control_;
};

}  // namespace engine
