#pragma once

#include "platform/graphql/OperationSubscription.h"

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace platform::graphql {

// A cold stream: nothing happens before Subscribe, and every subscription starts its own run.
// Callbacks arrive on the thread the producer chooses.
template <class T>
class Observable {
public:
    struct Observer {
        std::function<void(const T&)> OnNext;
        std::function<void(std::exception_ptr)> OnError;
        std::function<void()> OnCompleted;
    };
    using SubscribeFunction = std::function<OperationSubscription(std::shared_ptr<Observer>)>;

    explicit Observable(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

    OperationSubscription Subscribe(std::function<void(const T&)> onNext,
                                   std::function<void(std::exception_ptr)> onError = {},
                                   std::function<void()> onCompleted = {}) const {
        auto observer = std::make_shared<Observer>(Observer{std::move(onNext), std::move(onError), std::move(onCompleted)});
        return subscribe_(std::move(observer));
    }

private:
    SubscribeFunction subscribe_;
};

}  // namespace platform::graphql
