#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace engine {

namespace detail {
// Outlives its object, so handles can tell that the object is gone.
struct ObjectControl {
    std::atomic<bool> alive{true};
};
}  // namespace detail

// Base of scene objects and components: an instance id unique in the process and a liveness
// block shared with every Ref to it. Main-thread type.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique among live and past objects of this process; never 0.
    int instanceId() const { return instanceId_; }
    // False once the object has been destroyed (its memory may still be held until the frame ends).
    bool IsAlive() const { return control_->alive.load(std::memory_order_relaxed); }

    const std::shared_ptr<detail::ObjectControl>& control() const { return control_; }

protected:
    void MarkDead() { control_->alive.store(false, std::memory_order_relaxed); }

private:
    int instanceId_;
    std::shared_ptr<detail::ObjectControl> control_;
};

}  // namespace engine
