/*
 * Checks the store and the task's state machine without an UploadManager. The tests start, cancel
 * and finish scripted tasks directly on the test thread, so state changes can be checked on the
 * next line, while publishes need a frame to arrive. The selection test runs a table of queues,
 * each in a store of its own, and compares the chosen creation seconds in order.
 */
#include "media/upload/UploadTaskStore.h"

#include "engine/testing/TestEngine.h"
#include "media/upload/tests/ScriptedUploadTask.h"

#include <gtest/gtest.h>

#include <ctime>

namespace Utils::Upload::testing {
namespace {

using State = UploadTask::State;

// One delivery: the task's id and the state it had when the subscriber ran.
struct Published {
    std::string id;
    State state;
};

class UploadTaskStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.RunFrames(1);
        // Subscribed before any test adds a task, so even the publish for a task's first state is
        // recorded.
        store->onTaskChanged().Subscribe([this](const UploadTaskStore::TaskPtr& task) {
            published.push_back({task->id, task->CurrentState()});
        });
    }

    engine::testing::TestEngine test;
    std::shared_ptr<UploadTaskStore> store = std::make_shared<UploadTaskStore>();
    std::vector<Published> published;
};

TEST_F(UploadTaskStoreTest, ChangesArePublishedAtTheNextFrameOnlyWhileQueued) {
    auto task = ScriptedUploadTask::Make("a_720p.mp4", 0);
    store->Add(task);
    EXPECT_TRUE(published.empty()) << "nothing before the next frame";
    test.RunFrames(1);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].state, State::Pending);

    // A change on the main thread is published one frame later; an equal value is not again.
    task->Cancel();
    // Cancel changes the state at once. Only the publish waits, which is why the count below is
    // still 1 until a frame runs.
    EXPECT_EQ(task->CurrentState(), State::Failed);
    EXPECT_EQ(task->FailedReason(), "Cancelled");
    EXPECT_EQ(published.size(), 1u);
    test.RunFrames(1);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1].state, State::Failed);
    task->Cancel();
    // Two frames, so a publish that came late would be noticed too. The state was Failed before
    // the second Cancel, and the store drops equal values.
    test.RunFrames(2);
    EXPECT_EQ(published.size(), 2u);

    // A second task of the same id is dropped; the queued one stays.
    auto twin = ScriptedUploadTask::Make("a_720p.mp4", 5);
    // The twin would be Pending, so the text Failed below shows that the first task was kept, and
    // the unchanged count shows that the twin is not watched.
    store->Add(twin);
    test.RunFrames(1);
    EXPECT_EQ(published.size(), 2u);
    EXPECT_EQ(store->ToString(), "a_720p.mp4: Failed\n");

    // Removed: no more publishes, even of a change made before the frame ran.
    task->Start();
    // Start has just scheduled a publish for Uploading. Removing the task before the next frame
    // cancels it, so the count stays at 2.
    store->Remove("a_720p.mp4");
    // An id that isn't queued is not an error; Remove finds nothing and returns.
    store->Remove("not-queued");
    test.RunFrames(2);
    EXPECT_EQ(published.size(), 2u);
    EXPECT_FALSE(store->ContainsTask(task));
    // Removal ends the watch, not the upload: the attempt is still open and can be finished.
    EXPECT_TRUE(task->Finish(true));
}

TEST_F(UploadTaskStoreTest, StartAndCancelFollowTheStateMachine) {
    auto task = ScriptedUploadTask::Make("b_720p.jpg", 0);
    task->Start();
    EXPECT_EQ(task->CurrentState(), State::Uploading);
    EXPECT_EQ(test.log().Count("Starting Utils.Upload.UploadTask: State = Pending, Request = "), 1);
    task->Start();  // already uploading: nothing, not even a log line
    // Had the second Start reached Upload, the counter would be 2.
    EXPECT_EQ(task->attempts.load(), 1);
    EXPECT_EQ(test.log().Count("Starting "), 1);

    // Finishing resumes the upload right here, so no frame is needed before the checks.
    ASSERT_TRUE(task->Finish(false));
    EXPECT_EQ(task->CurrentState(), State::Failed);
    EXPECT_EQ(task->FailedReason(), "the backend answered 500");
    task->Start();  // a failed task is accepted again
    EXPECT_EQ(task->attempts.load(), 2);
    EXPECT_EQ(test.log().Count("Starting Utils.Upload.UploadTask: State = Failed"), 1);

    task->Cancel();
    EXPECT_EQ(task->CurrentState(), State::Failed);
    EXPECT_EQ(task->FailedReason(), "Cancelled");
    EXPECT_EQ(task->cancels.load(), 1);
    EXPECT_EQ(test.log().Count("Cancelling Utils.Upload.UploadTask: State = Uploading"), 1);
    // The attempt that was running completes anyway.
    ASSERT_TRUE(task->Finish(true));
    // A late success replaces the Failed state that Cancel had set.
    EXPECT_EQ(task->CurrentState(), State::Succeeded);
    // Succeeded is final: neither Start nor Cancel changes it, and the count stays at the two
    // attempts made before.
    task->Start();
    task->Cancel();
    EXPECT_EQ(task->CurrentState(), State::Succeeded);
    EXPECT_EQ(task->attempts.load(), 2);

    // A pending task has no attempt to stop, so Cancel marks it Failed without calling
    // CancelUpload.
    auto pending = ScriptedUploadTask::Make("c_720p.mp4", 0);
    pending->Cancel();
    EXPECT_EQ(pending->CurrentState(), State::Failed);
    EXPECT_EQ(test.log().Count("Cancelling"), 1) << "cancelling a pending task logs nothing";
    EXPECT_EQ(pending->cancels.load(), 0);
}

TEST_F(UploadTaskStoreTest, TextForms) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 27;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    // A negative value lets mktime work out daylight saving itself. The fields are local time, so
    // the expected text holds in any time zone that the formatting shares.
    local.tm_isdst = -1;
    // 89 ms has to come out as .089, which checks the padding to three digits.
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(89);
    UploadRequest request("s1_720p.mp4", "/c/s1_720p.mp4", "Sessions_s1_720p.mp4", when);
    EXPECT_EQ(request.ToString(),
              "Utils.Upload.UploadRequest: {\"id\":\"s1_720p.mp4\",\"fullLocalFilePath\":\"/c/s1_720p.mp4\","
              "\"remoteFilename\":\"Sessions_s1_720p.mp4\",\"creationDate\":\"2026-12-27T05:06:07.089\"}");
    // Without a date the request carries the clock's epoch, which sorts as older than any later
    // date.
    UploadRequest undated("x", "p", "r");
    EXPECT_EQ(undated.creationDate, std::chrono::system_clock::time_point{});

    auto task = std::make_shared<ScriptedUploadTask>(request);
    EXPECT_EQ(task->id, "s1_720p.mp4");
    EXPECT_EQ(task->ToString(), "Utils.Upload.UploadTask: State = Pending, Request = " + request.ToString());
}

// Tasks named by creation second; which ones a pass may start.
TEST_F(UploadTaskStoreTest, SelectionKeepsAtMostThreeUploadingAndPutsRepeatedFailuresLast) {
    // One task of a queue, described by its age and by the history it needs before it is added.
    struct Row {
        int second;
        State state;
        int failures;  // failed attempts so far (the state is set after them)
    };
    struct Case {
        const char* name;
        std::vector<Row> tasks;
        std::vector<int> expected;  // creation seconds of the answer, in order
    };
    // The fifth case shows the order: failures of 4, 4, 5 and 0 put second 9 first, then 1 and 2,
    // whose tie goes to the older; second 3 gets no place.
    const Case cases[] = {
        {"five pending: the three oldest", {{4, State::Pending, 0}, {1, State::Pending, 0}, {3, State::Pending, 0},
                                            {5, State::Pending, 0}, {2, State::Pending, 0}}, {1, 2, 3}},
        {"the oldest uploading: two places left",
         {{1, State::Uploading, 0}, {2, State::Pending, 0}, {3, State::Pending, 0}, {4, State::Pending, 0}}, {2, 3}},
        {"three uploading: none", {{1, State::Uploading, 0}, {2, State::Uploading, 0}, {3, State::Uploading, 0},
                                   {4, State::Pending, 0}}, {}},
        {"failed tasks are started again", {{1, State::Failed, 1}, {2, State::Pending, 0}}, {2, 1}},
        {"three old tasks that keep failing do not hold back a newer one",
         {{1, State::Failed, 4}, {2, State::Failed, 4}, {3, State::Failed, 5}, {9, State::Pending, 0}}, {9, 1, 2}},
        {"fewer failures first", {{1, State::Failed, 3}, {2, State::Failed, 1}, {3, State::Failed, 2}, {4, State::Failed, 9}},
         {2, 3, 1}},
        {"succeeded tasks are not started", {{1, State::Succeeded, 0}, {2, State::Pending, 0}}, {2}},
        {"an empty queue", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto local = std::make_shared<UploadTaskStore>();
        // Keyed by base pointer, the type the store hands back. No row uses second 0, so a task
        // missing from the map would show up as a wrong 0 in the answer.
        std::map<UploadTask*, int> seconds;
        std::vector<std::shared_ptr<ScriptedUploadTask>> keep;
        for (const Row& row : c.tasks) {
            auto task = ScriptedUploadTask::Make("t" + std::to_string(row.second), row.second);
            // Failures are made by real attempts, so failedAttempts() is counted by the task
            // itself. After at least one of them the state is already Failed.
            for (int i = 0; i < row.failures; ++i) {
                task->Start();
                task->Finish(false);
            }
            if (row.state == State::Uploading) task->Start();
            if (row.state == State::Succeeded) {
                task->Start();
                task->Finish(true);
            }
            // Guards the table itself: a row whose state can't result from its failures stops the
            // test here.
            ASSERT_EQ(task->CurrentState(), row.state);
            seconds[task.get()] = row.second;
            keep.push_back(task);
            local->Add(task);
        }
        std::vector<int> answer;
        for (const auto& task : local->GetUploadTasksToProcess(3)) answer.push_back(seconds[task.get()]);
        EXPECT_EQ(answer, c.expected);
        // Ends the attempts of the Uploading rows so that none stays parked; for the other rows
        // Finish returns false.
        for (auto& task : keep) task->Finish(true);
    }
}

}  // namespace
}  // namespace Utils::Upload::testing
