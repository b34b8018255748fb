#pragma once

#include <string>

namespace engine {

// A named marker of the engine profiler. Begin and End bracket one sample on the calling thread;
// a thread's samples nest, and End closes that thread's newest open sample of this marker. Each
// closed sample goes to the profiler's current frame (Profiler). Any thread; Begin and End of
// one sample on the same thread. The marker must outlive its open samples.
class ProfilerMarker {
public:
    // Begins a sample now and ends it when the scope ends.
    class Scope {
    public:
        explicit Scope(ProfilerMarker& marker) : marker_(&marker) { marker_->Begin(); }
        ~Scope() {
            if (marker_) marker_->End();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Scope(Scope&& other) noexcept : marker_(other.marker_) { other.marker_ = nullptr; }
        Scope& operator=(Scope&&) = delete;

    private:
        ProfilerMarker* marker_;
    };

    explicit ProfilerMarker(std::string name);
    ProfilerMarker(const ProfilerMarker&) = delete;
    ProfilerMarker& operator=(const ProfilerMarker&) = delete;

    const std::string& name() const { return name_; }

    void Begin();
    // Without an open sample of this marker on this thread: a warning, and no sample.
    void End();
    Scope Auto() { return Scope(*this); }

private:
    std::string name_;
};

}  // namespace engine
