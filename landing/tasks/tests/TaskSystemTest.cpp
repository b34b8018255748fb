/*
 * Checks the task classes together on a real save file: the manager's button rule, the persistence
 * of a task across new managers, and the handler's delays and foreground counting. Manager()
 * stands for an app start, since each call builds a new task and a new manager that load whatever
 * the save file holds. The member task always points at the newest task, so checks after a second
 * call see the loaded state and not the old object's memory.
 */
#include "foundation/devtools/DebugOptions.h"
#include "landing/tasks/FollowOnInstagramTask.h"
#include "landing/tasks/FollowOnInstagramTaskActionHandler.h"
#include "landing/tasks/TaskManager.h"
#include "landing/testing/LandingServicesFixture.h"
#include "platform/url/RecordingUrlOpener.h"

#include <gtest/gtest.h>

namespace Fizzmoor::Common {
namespace {

class TaskSystemTest : public LandingServicesFixture {
protected:
    // The options are global and are created by the tests themselves, so they are removed here to
    // keep them out of the next test.
    void TearDown() override {
        DebugOptions::DestroyCurrent();
        LandingServicesFixture::TearDown();
    }

    // A scene with the task manager over one follow task (its state loaded from the save file).
    TaskManager& Manager() {
        task = std::make_shared<FollowOnInstagramTask>();
        TaskManager* manager = nullptr;
        test->LoadScene([&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("TaskManager");
            // The object stays inactive while the list is filled, because OnCreated loads the
            // state of the tasks present at that moment.
            object.SetActive(false);
            manager = &object.AddComponent<TaskManager>();
            manager->tasks = {task};
            object.SetActive(true);
        });
        return *manager;
    }

    std::shared_ptr<FollowOnInstagramTask> task;
};

TEST_F(TaskSystemTest, TheButtonNeedsTheOptionAndMoreThanFiveCompletedMatches) {
    struct Case {
        bool option;
        int completed;
        bool shown;
    };
    // The pairs sit on both sides of each condition: 10 matches without the option, then 5 and 6
    // with it, then none at all.
    for (const Case& c : {Case{false, 10, false}, Case{true, 5, false}, Case{true, 6, true}, Case{true, 0, false}}) {
        saveFile->Save(FollowOnInstagramTask::kTimesCompletedMetagameKey, c.completed);
        // Each case starts from fresh options, so the value set by the previous case cannot leak
        // in.
        DebugOptions::DestroyCurrent();
        DebugOptions::CreateCurrent().SetEnableTaskSystem(c.option);
        TaskManager& manager = Manager();
        EXPECT_EQ(manager.ShouldIntroduceTaskButton(), c.shown) << c.option << " " << c.completed;
        // The option gates only the button: with it off and 10 matches, a task is still available
        // to start.
        EXPECT_EQ(manager.GetNextTaskToStart() != nullptr, c.completed > 5) << c.completed;
    }
}

TEST_F(TaskSystemTest, ATaskInProgressBlocksTheButtonAndSurvivesARestart) {
    saveFile->Save(FollowOnInstagramTask::kTimesCompletedMetagameKey, 9);
    DebugOptions::CreateCurrent().SetEnableTaskSystem(true);
    TaskManager& first = Manager();
    // The 9 stored matches guarantee a task here, so the result is used without a null check.
    first.GetNextTaskToStart()->StartTask();
    EXPECT_TRUE(first.HasInProgressTask());
    EXPECT_FALSE(first.ShouldIntroduceTaskButton());
    task->UpdateProgress(1);

    TaskManager& restarted = Manager();  // a new manager and task loaded from the save file
    EXPECT_EQ(task->stateInfo.state, TaskItem::State::InProgress);
    EXPECT_EQ(task->stateInfo.currProgress, 1);
    EXPECT_TRUE(task->CanComplete());
    EXPECT_FALSE(restarted.ShouldIntroduceTaskButton());
    // Completion needs an explicit call even though CanComplete is already true.
    task->CompleteTask();
    // A third start, to read Completed back from the file. The stored 9 matches would still allow
    // the task, so only its state makes CanStartTask false.
    Manager();
    EXPECT_EQ(task->stateInfo.state, TaskItem::State::Completed);
    EXPECT_FALSE(task->CanStartTask());
}

TEST_F(TaskSystemTest, DelayedActionsRaiseOnTheirOwnDelaysAndForegroundCountsProgress) {
    auto opener = std::make_shared<platform::RecordingUrlOpener>();
    platform::UrlOpener::Use(opener);
    // Made directly, without Manager(), so nothing is loaded and the task begins as NotStarted.
    task = std::make_shared<FollowOnInstagramTask>();
    std::vector<std::pair<std::string, double>> raised;
    FollowOnInstagramTaskActionHandler* handler = nullptr;
    test->LoadScene([&](engine::Scene& scene) {
        engine::GameObject& object = scene.CreateGameObject("Handler");
        // Inactive until the task and the lists are set, since the handler subscribes in OnCreated
        // and returns early without a task.
        object.SetActive(false);
        handler = &object.AddComponent<FollowOnInstagramTaskActionHandler>();
        handler->task = task;
        // Builds a callback that records its name and the engine time at which it ran.
        auto at = [&raised](std::string name) {
            return [&raised, name] { raised.emplace_back(name, engine::Time::time()); };
        };
        // The longer delay is listed first, so the order of the results shows that entries wait
        // side by side and not one after another.
        handler->didStart = {{at("slow"), 1.0f}, {at("fast"), 0.5f}};
        handler->didComplete = {{at("complete"), 0.0f}, {nullptr, 0.2f}};
        handler->didRejectTask = {{at("rejected"), 0.0f}};
        object.SetActive(true);
    });
    task->StartTask();
    // 150 frames of 0.01 seconds make 1.5 seconds, enough for the slow entry at 1.0.
    test->RunFrames(150, 0.01);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0].first, "fast");
    EXPECT_EQ(raised[1].first, "slow");
    // The delays differ by 0.5 seconds; the tolerance of 0.02 covers two frames of rounding.
    EXPECT_NEAR(raised[1].second - raised[0].second, 0.5, 0.02);

    handler->AcceptTask();
    EXPECT_EQ(opener->urls, std::vector<std::string>{handler->socialPageUrl});
    // Going to the background must not count: after both calls the progress is expected to be 1,
    // not 2.
    handler->OnAppPauseChanged(true);
    handler->OnAppPauseChanged(false);  // back from the page
    // 0.3 seconds also cover the entry with the 0.2 delay and no callback, which has to pass
    // without raising anything.
    test->RunFrames(30, 0.01);
    EXPECT_EQ(task->stateInfo.currProgress, 1);
    EXPECT_EQ(raised.back().first, "complete");
    handler->RejectTask();
    test->RunFrames(2, 0.01);
    EXPECT_EQ(raised.back().first, "rejected");
    platform::UrlOpener::Use(nullptr);
}

}  // namespace
}  // namespace Fizzmoor::Common
