/*
 * A task for tests whose upload ends when the test says so. Upload parks on a completion source
 * kept in attempt_; Finish takes that source out and completes it, which lets Upload go on to
 * Succeeded or to a failure. The mutex guards the attempt_ pointer, since passes start tasks on
 * workers while the test thread calls Finish.
 */
#pragma once

#include "media/upload/UploadTask.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace Utils::Upload::testing {

// A task whose attempts wait until the test ends them with Finish(true or false).
class ScriptedUploadTask final : public UploadTask {
public:
    using UploadTask::UploadTask;

    static std::shared_ptr<ScriptedUploadTask> Make(const std::string& id, int creationSecond) {
        return std::make_shared<ScriptedUploadTask>(UploadRequest(
            id, "/cache/" + id, "Sessions_" + id,
            std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000 + creationSecond))));
    }

    // Ends the running attempt; false when none runs.
    bool Finish(bool succeeded) {
        std::shared_ptr<engine::CompletionSource<bool>> attempt;
        {
            // Moving the source out makes a second Finish return false. The result is set after
            // unlocking, because the code it resumes may need this non-recursive mutex.
            std::lock_guard lock(mutex_);
            attempt = std::move(attempt_);
        }
        return attempt && attempt->SetResult(succeeded);
    }
    bool running() const {
        std::lock_guard lock(mutex_);
        return attempt_ != nullptr;
    }

    std::atomic<int> attempts{0};
    std::atomic<int> cancels{0};

protected:
    engine::Task<void> Upload() override {
        auto attempt = std::make_shared<engine::CompletionSource<bool>>();
        {
            std::lock_guard lock(mutex_);
            attempt_ = attempt;
        }
        // Counted after attempt_ is set, so a test that sees the new count can call Finish at
        // once.
        ++attempts;
        const bool succeeded = co_await attempt->GetTask();
        if (succeeded) {
            SetState(State::Succeeded);
        } else {
            Fail("the backend answered 500");
        }
    }
    engine::Task<void> CancelUpload() override {
        // Leaves attempt_ alone: a cancelled attempt can still be ended with Finish.
        ++cancels;
        co_return;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<engine::CompletionSource<bool>> attempt_;
};

}  // namespace Utils::Upload::testing
