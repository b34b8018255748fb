/*
 * Checks how a task hands its outcome to those who hold or await it, and which failures reach
 * FailureReport. Routines built on NextFrame complete when a frame is stepped; completion sources
 * complete inside the Set call, which resumes awaiters before it returns. The fixture's observer
 * counts reported failures, so the reporting tests compare that count after the frames have run.
 */
#include "AsyncFixture.h"

#include <string>
#include <vector>

namespace engine {
namespace {

using TaskTest = AsyncFixture;

// The log is held by reference across the wait, so it must outlive the routine; a and b are copied
// into it.
Task<int> Add(std::vector<std::string>& log, int a, int b) {
    log.push_back("before wait");
    co_await NextFrame();
    log.push_back("after wait");
    co_return a + b;
}

TEST_F(TaskTest, RunsSynchronouslyUntilItsFirstWait) {
    std::vector<std::string> log;
    Task<int> task = Add(log, 2, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"before wait"}));
    EXPECT_FALSE(task.IsCompleted());
    Frames(1);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), 5);
}

TEST_F(TaskTest, SeveralRoutinesMayAwaitOneTask) {
    CompletionSource<std::string> source;
    Task<std::string> shared = source.GetTask();
    std::vector<std::string> got;
    auto waiter = [&](Task<std::string> task) -> Task<> { got.push_back(co_await task); };
    Task<> a = waiter(shared);
    Task<> b = waiter(shared);
    EXPECT_TRUE(source.SetResult("fonts"));
    EXPECT_FALSE(source.SetResult("again"));
    EXPECT_EQ(got, (std::vector<std::string>{"fonts", "fonts"}));
    EXPECT_TRUE(a.IsCompleted() && b.IsCompleted());
}

TEST_F(TaskTest, WhenAllWaitsForEveryTaskThenRethrowsTheFirstFailure) {
    CompletionSource<int> one, two;
    Task<std::vector<int>> all = WhenAll<int>({one.GetTask(), two.GetTask()});
    // WhenAll awaits in list order and is still suspended on the first task, so this result waits
    // its turn and the output is {1, 2}, not completion order.
    two.SetResult(2);
    EXPECT_FALSE(all.IsCompleted());
    one.SetResult(1);
    ASSERT_TRUE(all.IsCompleted());
    EXPECT_EQ(all.Result(), (std::vector<int>{1, 2}));

    CompletionSource<> a, b;
    Task<> failing = WhenAll({a.GetTask(), b.GetTask()});
    a.SetException(std::make_exception_ptr(std::runtime_error("first")));
    EXPECT_FALSE(failing.IsCompleted());
    b.SetException(std::make_exception_ptr(std::runtime_error("second")));
    ASSERT_TRUE(failing.IsFaulted());
    try {
        failing.Result();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first");
    }
}

Task<> Fail(CancellationToken token) {
    co_await NextFrame(token);
    throw std::runtime_error("routine failed");
}

TEST_F(TaskTest, ForgottenFailureIsReportedOnceAndNeverStopsTheLoop) {
    // The temporary handle is gone before the failure happens in frame 1; Finish then finds the
    // task forgotten with no awaiter and reports it.
    Fail({}).Forget("test routine");
    Frames(3);
    EXPECT_EQ(failures, 1);
}

TEST_F(TaskTest, DroppedUnawaitedFailureIsReportedButCancellationIsNot) {
    { Task<> dropped = Fail({}); }
    CancellationSource cancel;
    Fail(cancel.Token()).Forget();
    cancel.Cancel();
    Frames(2);
    // The 1 is the dropped task. Finish passes a cancellation on like any other error, so this
    // count relies on FailureReport keeping it from the observer.
    EXPECT_EQ(failures, 1);
}

TEST_F(TaskTest, AwaitedFailureIsNotReported) {
    bool caught = false;
    auto outer = [&]() -> Task<> {
        try {
            // Awaiting marks the inner task observed before it fails, which keeps Finish from
            // reporting it.
            co_await Fail({});
        } catch (const std::runtime_error&) {
            caught = true;
        }
    };
    outer().Forget();
    Frames(2);
    EXPECT_TRUE(caught);
    EXPECT_EQ(failures, 0);
}

TEST_F(TaskTest, SuppressCancellationThrowAnswersCancelled) {
    CancellationSource cancel;
    Task<bool> wasCancelled = SuppressCancellationThrow(Fail(cancel.Token()));
    cancel.Cancel();
    ASSERT_TRUE(wasCancelled.IsCompleted());
    EXPECT_TRUE(wasCancelled.Result());
}

}  // namespace
}  // namespace engine
