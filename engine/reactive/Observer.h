#pragma once

#include <exception>
#include <functional>

namespace engine {

// The three callbacks of a stream subscriber. Any may be empty.
template <class T>
struct Observer {
    std::function<void(const T&)> onNext;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onCompleted;

    void Next(const T& value) const {
        if (onNext) onNext(value);
    }
    void Error(std::exception_ptr error) const {
        if (onError) onError(error);
    }
    void Completed() const {
        if (onCompleted) onCompleted();
    }
};

}  // namespace engine
