#pragma once

#include "engine/reactive/ReactiveProperty.h"

#include <string>

// One upload request of session media, as far as analytics reads it.
class UploadTask {
public:
    enum class State { Pending = 0, Uploading = 1, Succeeded = 2, Failed = 3 };

    explicit UploadTask(std::string requestId) : id(std::move(requestId)) {}

    // The request id: the session file's name in the upload folder.
    std::string id;
    engine::ReactiveProperty<State> state{State::Pending};
    // Empty until a failure.
    std::string failedReason;

    static const char* ToString(State value) {
        switch (value) {
            case State::Pending: return "Pending";
            case State::Uploading: return "Uploading";
            case State::Succeeded: return "Succeeded";
            case State::Failed: return "Failed";
        }
        return "Unknown";
    }
};
