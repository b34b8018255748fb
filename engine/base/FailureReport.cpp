#include "engine/base/FailureReport.h"

#include "engine/base/Cancellation.h"
#include "engine/base/Log.h"

#include <mutex>
#include <string>

namespace engine {
namespace {
std::mutex gMutex;
FailureReport::Observer gObserver;
}  // namespace

std::string FailureReport::Describe(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

void FailureReport::Unobserved(std::string_view where, std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const OperationCanceledException&) {
        return;
    } catch (...) {
    }
    LogError("Unobserved failure in " + std::string(where) + ": " + Describe(error));
    Observer observer;
    {
        std::lock_guard lock(gMutex);
        observer = gObserver;
    }
    if (observer) observer(where, error);
}

FailureReport::Observer FailureReport::SetObserver(Observer observer) {
    std::lock_guard lock(gMutex);
    std::swap(gObserver, observer);
    return observer;
}

}  // namespace engine
