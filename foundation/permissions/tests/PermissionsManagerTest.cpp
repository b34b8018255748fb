/*
 * Runs PermissionsManager against a scripted platform whose answers are set per permission, then
 * compares the returned tasks, the stored state, the analytics events and the log. Most answers
 * arrive inside the request, so results can be read without running an engine loop. Held answers
 * are released later through AnswerPending, which makes overlapping requests and a destroyed
 * manager testable. The last test leaves the script aside and uses the process-wide manager on the
 * real default platform.
 */
#include "foundation/permissions/PermissionsManager.h"

#include "engine/testing/LogCapture.h"
#include "platform/permissions/ScriptedPermissionPlatform.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using State = PermissionsManager::PermissionState;
using Answer = platform::ScriptedPermissionPlatform::Answer;
using Gallery = platform::IPermissionPlatform::GalleryPermission;

// The tracker is static and outlives any one test, so the constructor installs a callback that
// captures the fixture and the destructor removes it. Without the removal, a later test could call
// into a destroyed fixture.
class PermissionsManagerTest : public ::testing::Test {
protected:
    PermissionsManagerTest() {
        PermissionsManager::SetCameraPermissionTracker([this](const std::string& action) { tracked.push_back(action); });
    }
    ~PermissionsManagerTest() override { PermissionsManager::SetCameraPermissionTracker({}); }

    engine::testing::LogCapture log;
    std::shared_ptr<platform::ScriptedPermissionPlatform> platform =
        std::make_shared<platform::ScriptedPermissionPlatform>();
    // Held by pointer so that a test can replace or destroy the manager midway. The platform is
    // shared with it and stays usable afterwards.
    std::unique_ptr<PermissionsManager> manager = std::make_unique<PermissionsManager>(platform);
    std::vector<std::string> tracked;
};

TEST_F(PermissionsManagerTest, AuthorisedCameraIsGrantedWithoutPromptOrAnalytics) {
    platform->authorized[PermissionsManager::kCameraPermission] = true;
    engine::Task<State> resolve = manager->ResolveCameraPermission();
    ASSERT_TRUE(resolve.IsCompleted());
    EXPECT_EQ(resolve.Result(), State::Granted);
    EXPECT_EQ(manager->cameraPermission.Value(), State::Granted);
    // An already held permission must skip both the prompt and the "requested" event; the property
    // is still updated.
    EXPECT_TRUE(platform->requests.empty());
    EXPECT_TRUE(tracked.empty());
    EXPECT_EQ(log.Count("ResolveCameraPermission"), 1);
    EXPECT_EQ(log.Count("UserAuthorizedPermission"), 1);
    EXPECT_EQ(log.Count("RequestUserPermission"), 0);
}

TEST_F(PermissionsManagerTest, CameraPromptAnswersSetTheStateAndItsAnalytics) {
    struct Row {
        Answer answer;
        State expected;
        std::vector<std::string> events;
        const char* logLine;
    };
    const Row rows[] = {
        {Answer::Grant, State::Granted, {"requested", "granted"}, "android.permission.CAMERA PermissionCallbacks_PermissionGranted"},
        {Answer::Deny, State::Denied, {"requested", "denied"}, "android.permission.CAMERA PermissionCallbacks_PermissionDenied"},
        {Answer::DenyAndDontAskAgain, State::Denied, {"requested"}, "android.permission.CAMERA PermissionDeniedAndDontAskAgain"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.logLine);
        // A fresh manager puts the state back to Unknown. With the first row's manager, the stored
        // Granted would end the later calls before they asked.
        manager = std::make_unique<PermissionsManager>(platform);
        tracked.clear();
        log.Clear();
        platform->answers[PermissionsManager::kCameraPermission] = {row.answer};

        engine::Task<bool> request = manager->RequestCameraPermissionIfNeeded();
        ASSERT_TRUE(request.IsCompleted());
        // The request reports a plain bool, so both kinds of refusal come back as false; the log
        // line and the events tell them apart.
        EXPECT_EQ(request.Result(), row.expected == State::Granted);
        EXPECT_EQ(manager->cameraPermission.Value(), row.expected);
        EXPECT_EQ(tracked, row.events);
        EXPECT_EQ(log.Count(row.logLine), 1);
        EXPECT_EQ(log.Count("RequestUserPermission"), 1);
    }
    // The last row left the camera Denied. That does not block a new prompt, so the request count
    // must rise by one.
    size_t asked = platform->requests.size();
    platform->answers[PermissionsManager::kCameraPermission] = {Answer::Deny};
    engine::Task<bool> again = manager->RequestCameraPermissionIfNeeded();
    EXPECT_FALSE(again.Result());
    EXPECT_EQ(platform->requests.size(), asked + 1) << "a denied camera is asked again";
}

TEST_F(PermissionsManagerTest, GrantedCameraIsNotAskedAgain) {
    EXPECT_TRUE(manager->RequestCameraPermissionIfNeeded().Result());
    // The first call stored Granted, so this one returns from the property and sends no second
    // request.
    EXPECT_TRUE(manager->RequestCameraPermissionIfNeeded().Result());
    EXPECT_EQ(platform->requests.size(), 1u);
}

TEST_F(PermissionsManagerTest, MicrophoneAndStorageFlowsNeverSendAnalytics) {
    using Resolve = std::function<engine::Task<State>()>;
    struct Row {
        const char* permission;
        const char* routine;
        Resolve resolve;
        // Points into the current manager, so the manager must not be replaced while these rows
        // are in use.
        engine::ReactiveProperty<State>* value;
    };
    const Row rows[] = {
        {PermissionsManager::kMicrophonePermission, "ResolveMicrophonePermission",
         [&] { return manager->ResolveMicrophonePermission(); }, &manager->microphonePermission},
        {PermissionsManager::kExternalStoragePermission, "ResolveExternalStoragePermission",
         [&] { return manager->ResolveExternalStoragePermission(); }, &manager->externalStoragePermission},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.permission);
        // The answers are used up one per request, in order. The second refusal sets Denied over
        // Denied and must still complete its task, so the property has to notify even when the
        // value does not change.
        platform->answers[row.permission] = {Answer::Deny, Answer::DenyAndDontAskAgain, Answer::Grant};
        EXPECT_EQ(row.resolve().Result(), State::Denied);
        EXPECT_EQ(row.resolve().Result(), State::Denied);
        EXPECT_EQ(row.resolve().Result(), State::Granted);
        EXPECT_EQ(row.value->Value(), State::Granted);
        // Counted before the fourth resolve below, which logs the routine name again although it
        // finds the permission authorised and does not prompt.
        EXPECT_EQ(log.Count(row.routine), 3);
        platform->authorized[row.permission] = true;
        EXPECT_EQ(row.resolve().Result(), State::Granted);
    }
    EXPECT_EQ(manager->cameraPermission.Value(), State::Unknown);
    EXPECT_TRUE(tracked.empty());
    // The microphone was last set to Granted in the loop, so this returns true straight from the
    // property.
    EXPECT_TRUE(manager->RequestMicrophonePermissionIfNeeded().Result());
}

TEST_F(PermissionsManagerTest, AnUnansweredRequestStaysPendingUntilTheManagerGoes) {
    platform->answers[PermissionsManager::kCameraPermission] = {Answer::NeverAnswers, Answer::NeverAnswers};
    // The request wraps a resolve of its own, so two prompts are open and two "requested" events
    // are sent, with no answer event for either.
    engine::Task<State> resolve = manager->ResolveCameraPermission();
    engine::Task<bool> request = manager->RequestCameraPermissionIfNeeded();
    EXPECT_FALSE(resolve.IsCompleted());
    EXPECT_FALSE(request.IsCompleted());
    EXPECT_EQ(manager->cameraPermission.Value(), State::Unknown);
    EXPECT_EQ(tracked, (std::vector<std::string>{"requested", "requested"}));

    // Destroying the manager destroys the camera property, which cancels whoever waits on it. The
    // cancellation passes through the inner resolve to the outer bool task.
    manager.reset();
    EXPECT_TRUE(resolve.IsCanceled());
    EXPECT_TRUE(request.IsCanceled());
}

TEST_F(PermissionsManagerTest, OverlappingResolvesCompleteWithTheFirstAnswerAfterThem) {
    platform->answers[PermissionsManager::kCameraPermission] = {Answer::Held, Answer::Held};
    engine::Task<State> first = manager->ResolveCameraPermission();
    engine::Task<State> second = manager->ResolveCameraPermission();
    EXPECT_FALSE(first.IsCompleted());
    // Both tasks watch the same property, so the first Deny completes them together. The second
    // callback still runs and writes Denied again, which is why "denied" is tracked twice.
    EXPECT_EQ(platform->AnswerPending(Answer::Deny), 2);
    EXPECT_EQ(first.Result(), State::Denied);
    EXPECT_EQ(second.Result(), State::Denied);
    EXPECT_EQ(tracked, (std::vector<std::string>{"requested", "requested", "denied", "denied"}));

    platform->answers[PermissionsManager::kCameraPermission] = {Answer::Held};
    // The stored Denied is passed over as the current value, so the task waits for the Grant
    // instead of finishing with the old refusal.
    engine::Task<State> third = manager->ResolveCameraPermission();
    platform->AnswerPending(Answer::Grant);
    EXPECT_EQ(third.Result(), State::Granted) << "a user can change their mind on a later prompt";
}

TEST_F(PermissionsManagerTest, AnAnswerForAGoneManagerIsDropped) {
    platform->answers[PermissionsManager::kCameraPermission] = {Answer::Held};
    engine::Task<State> resolve = manager->ResolveCameraPermission();
    manager.reset();
    // The platform still delivers its one held answer, but the callback sees that the manager is
    // gone. The task was cancelled by the reset before this, and the missing log line shows that
    // the handler did not run.
    EXPECT_EQ(platform->AnswerPending(Answer::Grant), 1);
    EXPECT_TRUE(resolve.IsCanceled());
    EXPECT_EQ(log.Count("PermissionCallbacks_PermissionGranted"), 0);
}

TEST_F(PermissionsManagerTest, GalleryPermissionFollowsTheServiceAndAsksOnlyWhenItShould) {
    struct Row {
        Gallery service;
        std::optional<bool> userAnswer;
        State expected;
        int asked;
    };
    // In the first two rows the scripted user answer contradicts the service, so a needless prompt
    // would show up as a wrong state as well as a wrong count.
    const Row rows[] = {
        {Gallery::Denied, true, State::Denied, 0},
        {Gallery::Granted, false, State::Granted, 0},
        {Gallery::ShouldAsk, true, State::Granted, 1},
        {Gallery::ShouldAsk, false, State::Denied, 1},
    };
    for (const auto& row : rows) {
        platform->galleryPermission = row.service;
        platform->galleryAnswer = row.userAnswer;
        // The platform is shared by all rows, so the counter is reset to make each row's number
        // its own.
        platform->galleryRequests = 0;
        engine::Task<State> resolve = manager->ResolveGalleryWritePermission();
        ASSERT_TRUE(resolve.IsCompleted());
        EXPECT_EQ(resolve.Result(), row.expected);
        EXPECT_EQ(manager->galleryWritePermission.Value(), row.expected);
        EXPECT_EQ(platform->galleryRequests, row.asked);
    }
    EXPECT_TRUE(tracked.empty());
}

// Uses no fixture, so the manager keeps the default platform, and its state lasts for the whole
// process. The results are read at once, which works because Linux answers without waiting.
TEST(PermissionsManagerInstanceTest, LinuxGrantsEverythingAtOnce) {
    PermissionsManager& manager = PermissionsManager::instance();
    EXPECT_EQ(&manager, &PermissionsManager::instance());
    EXPECT_EQ(manager.ResolveCameraPermission().Result(), State::Granted);
    EXPECT_TRUE(manager.RequestMicrophonePermissionIfNeeded().Result());
    EXPECT_EQ(manager.ResolveGalleryWritePermission().Result(), State::Granted);
}

}  // namespace
