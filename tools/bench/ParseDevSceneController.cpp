/*
 * Runs the bench's actions: each button handler starts backend, file, recording or pose work and
 * reports the outcome as lines in a shared text. That text is guarded by a lock and owned by
 * shared pointers, so workers and late callbacks can write to it after the bench is gone. OnFrame
 * copies it to the screen and also applies the clipboard text and recording state. Routines that
 * need the bench after a wait hold a weak handle, return to the main thread and check the handle
 * again. OnStarted has to find the scene's objects first.
 */
#include "tools/bench/ParseDevSceneController.h"

#include "backend/gateway/ParseGraphQLManager.h"
#include "backend/operations/generated/CreateGameSessionResult.h"
#include "backend/operations/generated/CreateGameSession_CreateGameSession_CreateGameSessionPayload.h"
#include "backend/operations/generated/CreateGameSession_CreateGameSession_GameSession_CreatedBy_User.h"
#include "backend/operations/generated/CreateGameSession_CreateGameSession_GameSession_GameSession.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCountResult.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_Edges_Node_GameSession.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCount_Best_GameSessionConnection.h"
#include "bodytracking/benchmark/DeviceSpeedChecker.h"
#include "bodytracking/pose/MlProcessorUtils.h"
#include "bodytracking/pose/PoseDetectionConfig.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/render/Clipboard.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/AppPaths.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/appstate/RemoteConfigManager.h"
#include "foundation/logging/Logger.h"
#include "foundation/storage/PlayerPrefsStore.h"
#include "foundation/util/RandomUtils.h"
#include "media/capture/AssetImageGenerator.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/upload/UploadManager.h"
#include "platform/analytics/IAttributionService.h"
#include "platform/sharing/IGalleryService.h"
#include "platform/sharing/IMediaPicker.h"
#include "tools/bench/ParseDevUICameraPreview.h"
#include "tools/bench/ParseDevUIVideoPlayer.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <limits>
#include <random>
#include <stdexcept>

namespace Fizzmoor::Common {

namespace {

namespace fs = std::filesystem;
using platform::graphql::OperationResult;
using Location = SessionFileManager::Location;

// The Unix epoch in the tick count used by DateTimeOffset, in units of 100 nanoseconds. UtcNow
// adds the time since that epoch to it.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// Turns an observable into a task that can be awaited: the first result completes it and an error
// fails it. The code relies on the source keeping its first outcome, because the completion
// handler also runs after a normal result.
template <class T>
engine::Task<OperationResult<T>> FirstOf(const ParseGraphQLManager::ResultObservable<T>& observable) {
    // Each handler holds a copy of the source. The copies have to refer to the same task, which is
    // the one returned.
    engine::CompletionSource<OperationResult<T>> source;
    auto task = source.GetTask();
    observable.Subscribe([source](const OperationResult<T>& result) mutable { source.SetResult(result); },
                         [source](std::exception_ptr error) mutable { source.SetException(error); },
                         [source]() mutable {
                             // A stream that ends without a value would otherwise leave the
                             // awaiting routine suspended for good.
                             source.SetException(std::make_exception_ptr(std::runtime_error("The request ended without a result.")));
                         });
    return task;
}

// A result that carries errors is a failure, not a success with empty data.
template <class T>
void ThrowIfErrors(const OperationResult<T>& result) {
    if (!result.HasErrors()) return;
    std::string text;
    // Several errors are joined as "first; second", so one exception carries them all.
    for (const auto& error : *result.Errors) text += (text.empty() ? "" : "; ") + error.Message;
    throw std::runtime_error(text);
}

platform::graphql::DateTimeOffset UtcNow() {
    // Nanoseconds divided by 100 give ticks, so one second counts as 10,000,000. The second value
    // in the result is an offset of zero, which marks UTC.
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count() / 100;
    return {kUnixEpochTicks + ticks, 0};
}

// An absent value becomes JSON null, so the field still appears in the printed reply. Times go to
// the overload below, which C++ prefers over the template and which writes them as ISO text.
template <class V>
nlohmann::ordered_json Optional(const std::optional<V>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}
nlohmann::ordered_json Optional(const std::optional<platform::graphql::DateTimeOffset>& value) {
    return value ? nlohmann::ordered_json(value->ToIsoString()) : nlohmann::ordered_json(nullptr);
}

// The created session as the reply's data, field names as the backend gives them.
nlohmann::ordered_json ToJson(const Codegen::ICreateGameSessionResult& data) {
    // Each level starts as null and is filled only if the reply has it, so a reply without a
    // payload prints as {"createGameSession": null}. The ordered type keeps the fields in the
    // order they are assigned.
    nlohmann::ordered_json payload = nullptr;
    if (const auto& created = data.CreateGameSession()) {
        nlohmann::ordered_json session = nullptr;
        if (const auto& s = created->GameSession()) {
            session = nlohmann::ordered_json::object();
            session["objectId"] = s->ObjectId();
            session["localId"] = s->LocalId();
            session["createdBy"] = s->CreatedBy() ? nlohmann::ordered_json{{"objectId", s->CreatedBy()->ObjectId()}}
                                                  : nlohmann::ordered_json(nullptr);
            session["gameId"] = s->GameId();
            session["startAt"] = Optional(s->StartAt());
            session["endAt"] = Optional(s->EndAt());
            session["score"] = Optional(s->Score());
            session["battleLeftScore"] = Optional(s->BattleLeftScore());
            session["battleRightScore"] = Optional(s->BattleRightScore());
            session["hasVideo"] = Optional(s->HasVideo());
            session["levelPath"] = Optional(s->LevelPath());
            session["duration"] = Optional(s->Duration());
            session["endCause"] = Optional(s->EndCause());
            session["fruits"] = Optional(s->Fruits());
            session["stars"] = Optional(s->Stars());
        }
        payload = nlohmann::ordered_json{{"gameSession", session}};
    }
    return nlohmann::ordered_json{{"createGameSession", payload}};
}

const char* PermissionName(platform::IGalleryService::Permission permission) {
    switch (permission) {
        case platform::IGalleryService::Permission::Denied: return "Denied";
        case platform::IGalleryService::Permission::Granted: return "Granted";
        case platform::IGalleryService::Permission::ShouldAsk: return "ShouldAsk";
    }
    // Reached only by a value outside the three named ones. There is no default case, so a
    // compiler can warn when a permission is added.
    return "Unknown";
}

// Gives 0 to bound - 1, since the distribution includes both ends; a bound of 4 gives 0, 1, 2 or
// 3. The bound has to be at least 1. The generator is one per thread, so calls from different
// threads need no lock.
int RandomBelow(int bound) {
    static thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, bound - 1)(generator);
}

// Year to second in 15 characters, used in file names. Two calls within the same second give the
// same stamp. localtime_r writes to the caller's own structure, which keeps this usable from
// worker threads.
std::string LocalTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format("{:%Y%m%d_%H%M%S}", local);
}

// The upload of a picked file; the pick may answer on any thread, so the routine holds only the
// panel and a weak handle to the bench.
engine::Task<void> UploadRoutine(engine::Ref<ParseDevSceneController> self,
                                 std::shared_ptr<ParseDevSceneController::PanelText> panel, std::string path) {
    // The upload leaves the calling thread first. Writing to the panel from a worker is allowed
    // because it locks.
    co_await engine::SwitchToThreadPool();
    panel->Append("Uploading file: " + path + "\n");
    std::exception_ptr failure;
    std::string url;
    try {
        auto response = co_await ParseGraphQLManager::instance()->UploadFile(path, std::nullopt, {});
        // Either missing level counts as a failed upload, so the address is read only when it is
        // there.
        if (!response.createFile || !response.createFile->fileInfo) throw std::runtime_error("The upload's reply has no file information.");
        url = response.createFile->fileInfo->url;
    } catch (...) {
        // The exception is carried out of the handler, so the reporting below is plain code with
        // an early return.
        failure = std::current_exception();
    }
    if (failure) {
        engine::LogError("ParseDevSceneController: upload failed: " + ParseDevSceneController::FullText(failure));
        panel->Append("Failed to Upload file: " + ParseDevSceneController::Message(failure) + "\n");
        co_return;
    }
    panel->Append("Uploaded file with graphQL: " + url + ".\n(Link copied to clipboard)\n");
    // The field is read by OnFrame on the main thread without a lock, so it has to be written
    // there too. The handle is checked after the switch because the bench may be gone by then.
    co_await engine::SwitchToMainThread();
    if (ParseDevSceneController* controller = self.get()) controller->stringToCopyToClipboard = url;
}

}  // namespace

// Adds the line under the lock, so lines from several threads may come in either order but are not
// mixed within one call.
void ParseDevSceneController::PanelText::Append(const std::string& line) {
    std::lock_guard lock(lock_);
    text_ += line;
}

void ParseDevSceneController::PanelText::Set(std::string text) {
    std::lock_guard lock(lock_);
    text_ = std::move(text);
}

// Returns a copy made under the lock, so the caller can use it while other threads go on
// appending.
std::string ParseDevSceneController::PanelText::Value() const {
    std::lock_guard lock(lock_);
    return text_;
}

ParseDevSceneController::ParseDevSceneController() = default;

// Rethrows the stored exception to reach its text. A null pointer throws nothing and, like an
// exception outside std::exception, ends in "unknown error".
std::string ParseDevSceneController::Message(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

// Like Message, with the exception's type in front. typeid on the reference gives the actual
// thrown type, spelled as the compiler spells it.
std::string ParseDevSceneController::FullText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return std::string(typeid(e).name()) + ": " + e.what();
    } catch (...) {
    }
    return "unknown error";
}

// The arguments are in the order of the sentence: temp, cache, upload. All three are plain
// integers, so swapped ones would compile.
std::string ParseDevSceneController::PurgeLine(int temp, int cache, int upload) {
    return fmt::format("Deleted {0} files from temp, {1} files from cache and {2} files from persistent directory.\n", temp,
                       cache, upload);
}

// Collects the scene's objects by the names ParseDevScene::Build gives them and shows the log-in
// state. An object that is not found leaves its handle empty, and the later code tests for that.
void ParseDevSceneController::OnStarted() {
    // A configuration without a usable endpoint must not take the rest of the bench down.
    std::exception_ptr gatewayFailure;
    try {
        // Comes before every use of the gateway. When it fails, the branch below reports the
        // reason and does not ask the gateway for a user.
        ParseGraphQLManager::Initialize();
    } catch (...) {
        gatewayFailure = std::current_exception();
    }
    if (engine::GameObject* panel = engine::GameObject::Find("MessagePanel")) messagePanel = panel->GetComponent<engine::ui::Text>();
    messagePanelText->Set("");
    if (engine::GameObject* toggle = engine::GameObject::Find("ToggleRecordingButton")) {
        toggleRecordingButtonText = toggle->GetComponentInChildren<engine::ui::Text>(true);
    }
    if (engine::GameObject* preview = engine::GameObject::Find("CameraPreview")) {
        cameraPreview = preview;
        cameraPreviewScript = preview->GetComponent<ParseDevUICameraPreview>();
    }
    if (engine::GameObject* player = engine::GameObject::Find("VideoPlayer")) {
        videoPlayer = player;
        videoPlayerScript = player->GetComponent<ParseDevUIVideoPlayer>();
        // The handles are taken before the object is hidden, so later code reaches it without
        // searching by name. PlaySessionVideo shows it again.
        player->SetActive(false);
    }
    if (engine::GameObject* question = engine::GameObject::Find("PurgeConfirmation")) {
        purgeConfirmation = question;
        question->SetActive(false);
    }
    if (gatewayFailure) {
        engine::LogError("ParseDevSceneController: the backend is unavailable: " + Message(gatewayFailure));
        messagePanelText->Set("Not logged in.\n");
        Append("The backend is unavailable: " + Message(gatewayFailure) + "\n");
    } else if (auto user = ParseGraphQLManager::instance()->currentUser()) {
        messagePanelText->Set("Current user ID = " + user->userId.value_or("") + ". Name = " + user->username.value_or("") + ".\n");
    } else {
        messagePanelText->Set("Not logged in.\n");
    }
    std::shared_ptr<PanelText> panel = messagePanelText;
    // The handler keeps the panel rather than the bench, so a task change can be reported from any
    // thread. The subscription ends with the token, which OnDestroyed cancels.
    Utils::Upload::UploadManager::instance().onTaskChanged().Subscribe(
        [panel](const Utils::Upload::UploadManager::TaskPtr& task) {
            if (!task) return;
            panel->Append(fmt::format("UploadManager: {0} -> {1}\n", task->id, ::UploadTask::ToString(task->CurrentState())));
        },
        cts.Token());
    // A preset id stands in for a recording, so that session's video can be played without
    // recording first.
    if (!inputSessionId.empty()) {
        lastSessionId = inputSessionId;
        Append("Set sessionId = " + inputSessionId + ".\n");
    }
}

// Brings the screen in line with the bench's state once per frame. Workers change only the text
// behind the lock and leave the controls to this method.
void ParseDevSceneController::OnFrame() {
    if (engine::ui::Text* panel = messagePanel.get()) {
        std::string text = messagePanelText->Value();
        // Text is set only when it differs, which spares a new layout in frames without news.
        if (panel->text() != text) {
            panel->SetText(std::move(text));
            // In a scroll view the newest line stays in view.
            engine::Transform* parent = panel->transform().parent();
            if (auto* scroll = parent ? parent->gameObject().GetComponent<engine::ui::ScrollRect>() : nullptr) {
                // The content's height follows from the new text, so the layout is brought up to
                // date before scrolling. Otherwise the position would refer to the old height.
                // Zero is the bottom end.
                engine::ui::UiSystem::UpdateLayout();
                scroll->SetVerticalNormalizedPosition(0.0f);
            }
        }
    }
    if (stringToCopyToClipboard) {
        engine::Clipboard::SetText(*stringToCopyToClipboard);
        // Cleared after copying, so one upload sets the clipboard once and does not overwrite what
        // the user copies later.
        stringToCopyToClipboard.reset();
    }
    if (engine::ui::Text* label = toggleRecordingButtonText.get()) {
        const char* text = isRecording ? "Stop Recording" : "Start Recording";
        if (label->text() != text) label->SetText(text);
    }
    if (engine::GameObject* preview = cameraPreview.get()) {
        // The preview's visibility follows the recording flag, so the first frame already hides it
        // while nothing is recorded.
        if (preview->activeSelf() != isRecording) preview->SetActive(isRecording);
    }
}

// Ends the upload subscription. Running routines are not stopped by this; they notice the loss
// through their weak handles.
void ParseDevSceneController::OnDestroyed() { cts.Cancel(); }

// Backend.

void ParseDevSceneController::LoginAnonymouslyButtonPressed() { LoginAnonymously().Forget("bench log-in"); }

engine::Task<void> ParseDevSceneController::LoginAnonymously() {
    // Taken before the thread switch, so that after it the routine uses this local pointer and no
    // member of the bench, which may be destroyed meanwhile.
    std::shared_ptr<PanelText> panel = messagePanelText;
    co_await engine::SwitchToThreadPool();
    std::exception_ptr failure;
    try {
        ParseGraphQLManager::UserPtr user = co_await ParseGraphQLManager::instance()->GetCurrentLoginAnonymously();
        // A log-in that returns no user and throws nothing adds no line.
        if (user) panel->Append("Logged In with graphQL. ID = " + user->userId.value_or("") + ".\n");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        engine::LogError("ParseDevSceneController: log-in failed: " + FullText(failure));
        panel->Append("Failed to Log In: " + Message(failure) + "\n");
    }
}

void ParseDevSceneController::LogoutButtonPressed() { Logout().Forget("bench log-out"); }

// Works like LoginAnonymously: the panel is fetched first, the request runs off the main thread,
// and a failure goes to both log and panel. A false result adds no line.
engine::Task<void> ParseDevSceneController::Logout() {
    std::shared_ptr<PanelText> panel = messagePanelText;
    co_await engine::SwitchToThreadPool();
    std::exception_ptr failure;
    try {
        auto result = co_await ParseGraphQLManager::instance()->LogOut();
        if (result) panel->Append("Logged out.\n");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        engine::LogError("ParseDevSceneController: log-out failed: " + FullText(failure));
        panel->Append("Failed to Log Out: " + Message(failure) + "\n");
    }
}

void ParseDevSceneController::UploadFileButtonPressed() {
    platform::IMediaPicker& picker = platform::IMediaPicker::Current();
    // A press while the picker is open is ignored, so no second pick is started.
    if (picker.IsMediaPickerBusy()) return;
    engine::Ref<ParseDevSceneController> self(this);
    std::shared_ptr<PanelText> panel = messagePanelText;
    // The permission is returned by the call itself, while the path arrives through the callback.
    // No path means the user cancelled, which is logged but not shown on the panel.
    const auto permission = picker.GetImageOrVideoFromGallery(
        [self, panel](std::optional<std::string> path) {
            if (!path) {
                engine::LogInfo("Pick file cancelled.");
                return;
            }
            engine::LogInfo("Picked file: " + *path + ".");
            UploadRoutine(self, panel, *path).Forget("bench upload");
        },
        "Select an image or video");
    engine::LogInfo(std::string("Permission result: ") + PermissionName(permission));
}

// The same upload for a path that is already known, without the picker. The bench is passed on as
// a weak handle.
engine::Task<void> ParseDevSceneController::UploadFile(std::string path) {
    return UploadRoutine(this, messagePanelText, std::move(path));
}

void ParseDevSceneController::CreateSessionButtonDidPressed() { CreateSession().Forget("bench session"); }

engine::Task<void> ParseDevSceneController::CreateSession() {
    std::shared_ptr<PanelText> panel = messagePanelText;
    const platform::graphql::DateTimeOffset start = UtcNow();
    // The session is given a length of exactly ten minutes, in the same tick unit and with the
    // same zero offset as its start.
    const platform::graphql::DateTimeOffset end(start.ClockTicks() + 10 * platform::graphql::DateTimeOffset::TicksPerMinute, 0);
    // A whole number from 0 to 99, so repeated presses mostly give different scores.
    const int score = RandomBelow(100);
    std::exception_ptr failure;
    std::string data;
    try {
        auto result = co_await FirstOf(ParseGraphQLManager::instance()->CreateSession(
            Utils::RandomUtils::NewParseObjectId(10), activityId, start, end, false, static_cast<float>(score)));
        // Errors inside a delivered reply become an exception here, so they take the same path as
        // a failed request.
        ThrowIfErrors(result);
        // The reply is formatted with an indent of two. One without data and without errors is
        // printed as the word null and still counts as a success.
        data = result.Data ? ToJson(*result.Data).dump(2) : std::string("null");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The typed client reports HTTP statuses as ordinary failures, so every failure reads the same.
        engine::LogError("ParseDevSceneController: creating a session failed: " + FullText(failure));
        panel->Append("Fail to create session.\n");
        panel->Append("error: " + FullText(failure) + "\n");
        co_return;
    }
    panel->Append("Success to create session.\n");
    panel->Append(data + "\n");
}

void ParseDevSceneController::GetPersonalBestButtonDidPressed() { GetPersonalBest().Forget("bench best score"); }

engine::Task<void> ParseDevSceneController::GetPersonalBest() {
    std::shared_ptr<PanelText> panel = messagePanelText;
    // Copied before the wait, so the line printed later names the game that was asked about even
    // if the field changes meanwhile.
    const std::string game = activityId;
    std::exception_ptr failure;
    double score = 0.0;
    try {
        auto result = co_await FirstOf(ParseGraphQLManager::instance()->GetUserBestScoreAndSessionsCount(game));
        ThrowIfErrors(result);
        // Each level of the reply may be missing, and then the score stays 0. The line therefore
        // reads the same for no session as for a best score of zero. Only the first edge is looked
        // at, so the order comes from the query.
        if (result.Data && result.Data->Best() && result.Data->Best()->Edges() && !result.Data->Best()->Edges()->empty()) {
            const auto& edge = result.Data->Best()->Edges()->front();
            if (edge && edge->Node() && edge->Node()->Score()) score = *edge->Node()->Score();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        engine::LogError("ParseDevSceneController: the best score failed: " + FullText(failure));
        panel->Append("Fail to get best score.\n");
        panel->Append("error: " + FullText(failure) + "\n");
        co_return;
    }
    panel->Append(fmt::format("Best score of {0}: {1}\n", game, score));
}

// Preferences, folders and uploads.

void ParseDevSceneController::ClearPlayerPrefsButtonPressed() {
    PlayerPrefsStore::store().DeleteAll();
    Append("Player prefs are all cleared.\n");
}

void ParseDevSceneController::TriggerUploadManagerButtonPressed() {
    // Starts the scan and returns at once. Progress reaches the panel through the task
    // subscription made in OnStarted.
    SessionFileManager::instance().ScanUploadDirectoryAndUpload().Forget("bench upload scan");
}

void ParseDevSceneController::ListLocalDirectoryFilesButtonPressed() {
    // The three listings are gathered into one string and appended once, so lines from workers
    // cannot fall between them.
    std::string text = "Upload Directory: \n";
    for (const std::string& path : SessionFileManager::ListFiles(Location::Upload)) text += path + "\n";
    text += "\nCache Directory: \n";
    for (const std::string& path : SessionFileManager::ListFiles(Location::Cache)) text += path + "\n";
    text += "Temp Directory: \n";
    for (const std::string& path : SessionFileManager::ListFiles(Location::Temp)) text += path + "\n";
    Append(text);
}

// Deletes at once, without asking. The bench's button therefore goes through
// RequestPurgeConfirmation, and this runs when ConfirmPurge is called. The counts are handed to
// PurgeLine in its own order, which differs from the order of deletion.
void ParseDevSceneController::ClearCacheDirectoryFilesButtonPressed() {
    const int cache = SessionFileManager::PurgeFiles(Location::Cache);
    const int upload = SessionFileManager::PurgeFiles(Location::Upload);
    const int temp = SessionFileManager::PurgeFiles(Location::Temp);
    Append(PurgeLine(temp, cache, upload));
}

// Only shows the question. Without the question object nothing is deleted, because there would be
// no way to confirm.
void ParseDevSceneController::RequestPurgeConfirmation() {
    if (engine::GameObject* question = purgeConfirmation.get()) question->SetActive(true);
    else engine::LogError("PurgeConfirmation object not found: nothing is deleted without confirmation.");
}

void ParseDevSceneController::ConfirmPurge() {
    // Closes the question before the files are deleted, so it is already closed should the
    // deletion throw.
    if (engine::GameObject* question = purgeConfirmation.get()) question->SetActive(false);
    ClearCacheDirectoryFilesButtonPressed();
}

void ParseDevSceneController::CancelPurge() {
    if (engine::GameObject* question = purgeConfirmation.get()) question->SetActive(false);
}

// Screenshot.

void ParseDevSceneController::DownloadScreenshotButtonPressed() { SaveScreenshot().Forget("bench screenshot"); }

engine::Task<void> ParseDevSceneController::SaveScreenshot() {
    std::shared_ptr<PanelText> panel = messagePanelText;
    // The screen is read after the frame has been drawn, so the picture is complete and not half
    // built.
    co_await engine::WaitForEndOfFrame();
    engine::RenderSystem* render = engine::RenderSystem::Current();
    // Leaves through the task, so a caller who awaits this method gets the exception.
    if (!render) throw std::runtime_error("No screen to read: the render system is not running.");
    const engine::Image screen = render->ReadScreen(engine::PixelFormat::RGB24);
    // The gallery copies a file: the picture goes through the temporary cache folder.
    const fs::path file = engine::AppPaths::TemporaryCachePath() / ("screenshot_" + LocalTimeStamp() + ".png");
    engine::ImageCodec::WriteFile(file.string(), screen);
    // The answer can come after this routine has ended, so the callback keeps its own copies of
    // the panel and the file name. It deletes the temporary file whether or not the save worked.
    const auto permission = platform::IGalleryService::Current().SaveImageToGallery(
        file.string(), "Screenshot", "screenshot.png", [panel, file](bool success, std::optional<std::string> path) {
            std::error_code ignored;
            fs::remove(file, ignored);
            if (success && path) {
                engine::LogInfo("Saved screenshot to " + *path + ".");
                panel->Append("Saved screenshot to " + *path + ".\n");
            } else {
                engine::LogInfo("Unable to save screenshot.");
                panel->Append("Unable to save screenshot.\n");
            }
        });
    engine::LogInfo(std::string("Permission result: ") + PermissionName(permission));
    // Without permission the callback is not relied on for the clean-up. If both remove the file,
    // the second removal finds nothing, and the error code keeps that from throwing.
    if (permission != platform::IGalleryService::Permission::Granted) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

// Recording, export and playback.

void ParseDevSceneController::ToggleRecordingButtonPressed() { ToggleRecording().Forget("bench recording toggle"); }

// Both steps read the recording flag as it was before the press, and it is flipped only after they
// are done. Flipping it earlier would make a start look like a stop. If a step throws, the flag
// keeps its old value.
engine::Task<void> ParseDevSceneController::ToggleRecording() {
    engine::Ref<ParseDevSceneController> self(this);
    co_await engine::SwitchToThreadPool();
    co_await ToggleCameraAsync();
    co_await ToggleRecordingAsync();
    // The flag is read by OnFrame, so it is changed on the main thread.
    co_await engine::SwitchToMainThread();
    if (ParseDevSceneController* controller = self.get()) controller->isRecording = !controller->isRecording;
}

engine::Task<void> ParseDevSceneController::ToggleCameraAsync() {
    // Without a preview only the camera step is left out; ToggleRecording goes on to the recorder.
    if (!cameraPreview || !cameraPreviewScript) {
        engine::LogError("cameraPreview object not found.");
        co_return;
    }
    engine::Ref<ParseDevSceneController> self(this);
    co_await engine::SwitchToMainThread();
    // The bench or its preview may have gone during the switch, so both are fetched again from
    // their handles.
    ParseDevSceneController* controller = self.get();
    if (!controller) co_return;
    ParseDevUICameraPreview* preview = controller->cameraPreviewScript.get();
    if (!preview) co_return;
    // The flag still shows the state before this press, so true means the camera is running and
    // has to stop.
    if (controller->isRecording) {
        Logger::Log("Stopping Camera");
        co_await preview->StopCamera();
    } else {
        Logger::Log("Starting Camera");
        co_await preview->StartCamera();
    }
}

engine::Task<void> ParseDevSceneController::ToggleRecordingAsync() {
    engine::Ref<ParseDevSceneController> self(this);
    std::shared_ptr<PanelText> panel = messagePanelText;
    // The recorder and the camera lookup are main-thread only.
    co_await engine::SwitchToMainThread();
    if (!self) co_return;
    // A recorder is made for the first press and dropped after the stop, so each recording gets a
    // new one. A start that failed after its creation reuses the one already there.
    if (!sceneRecorder) {
        std::vector<engine::Ref<engine::Camera>> cameras;
        // Without a main camera the list stays empty.
        if (engine::Camera* main = engine::Camera::main()) cameras.emplace_back(main);
        SceneRecordingManagerRecordingConfig config;
        config.recordingMode = SceneRecordingManagerRecordingConfig::RecordingMode::Realtime;
        config.frameRate = 30;
        auto recorder = co_await SceneRecorder::CreateAsync(
            recordingQuality, std::move(cameras), AspectRatioUtils::AspectRatio::SixteenToNine,
            SceneRecorder::AudioInputType::CameraAudioListener, {}, 2, config, std::numeric_limits<int64_t>::max(),
            std::numeric_limits<int64_t>::max());
        // Creation can outlast the bench. The new recorder then belongs only to the local variable
        // and is released on return.
        if (!self) co_return;
        sceneRecorder = std::move(recorder);
    }
    // The awaited creation may resume on another thread, so the routine returns to the main thread
    // before it touches the recorder. The bench is then checked once more.
    co_await engine::SwitchToMainThread();
    if (!self) co_return;
    if (!isRecording) {
        Logger::Log("Starting Recording");
        sceneRecorder->StartRecording();
        panel->Append("Started recording.\n");
        // Starting ends here without touching the flag, which ToggleRecording flips afterwards.
        co_return;
    }
    Logger::Log("Stopping Recording");
    const std::string sessionId = Utils::RandomUtils::NewParseObjectId(10);
    // Noted before the wait, so "Play Session Video" refers to this recording from now on.
    lastSessionId = sessionId;
    // Copied once, so the video and its thumbnail get paths of the same quality even if the field
    // changes during the wait.
    const SceneRecorder::Quality quality = recordingQuality;
    const std::string videoPath = SessionFileManager::GetLocalSessionVideoPath(sessionId, quality, Location::Upload);
    // This second owner keeps the recorder alive while it finishes, even if the bench is destroyed
    // and releases its own.
    std::shared_ptr<SceneRecorder> recorder = sceneRecorder;
    std::string recorded = co_await recorder->StopRecordingAsync(videoPath);
    if (!self) co_return;
    // Set before the thumbnail is made, so the video can be exported even when the thumbnail
    // fails.
    lastRecordedVideoPath = recorded;
    const std::string thumbnailPath = SessionFileManager::GetLocalSessionVideoThumbnailPath(sessionId, quality, Location::Upload);
    std::exception_ptr failure;
    try {
        co_await AssetImageGenerator::GenerateAsync(videoPath, AssetImageGenerator::Size::Size240, ImageUtils::OutputType::Jpeg,
                                                    thumbnailPath);
        panel->Append("Saved recording to " + videoPath + ". Thumbnail = " + thumbnailPath + ".\n");
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed thumbnail is logged and goes no further, so the recorder is still released and the
    // toggle still completes.
    if (failure) engine::LogError(fmt::format("Failed to generate asset image: {0}", Message(failure)));
    if (ParseDevSceneController* controller = self.get()) controller->sceneRecorder = nullptr;
}

void ParseDevSceneController::ExportLastRecordedVideoButtonPressed() {
    // The path is set by a finished recording or by PlaySessionVideo, so a video that was only
    // played can be exported too.
    if (!lastRecordedVideoPath) {
        engine::LogInfo("No video to export.");
        Append("No video to export.\n");
        return;
    }
    std::shared_ptr<PanelText> panel = messagePanelText;
    // The callback holds the panel alone, so the gallery may answer after the bench is gone.
    const auto permission = platform::IGalleryService::Current().SaveVideoToGallery(
        *lastRecordedVideoPath, "Recording", "recording.mp4", [panel](bool success, std::optional<std::string> path) {
            if (success && path) {
                engine::LogInfo("Saved video to " + *path + ".");
                panel->Append("Saved video to " + *path + ".\n");
            } else {
                engine::LogInfo("Unable to save video.");
                panel->Append("Unable to save video.\n");
            }
        });
    engine::LogInfo(std::string("Permission result: ") + PermissionName(permission));
}

void ParseDevSceneController::ExportLastRecordedVideoThumbnailButtonPressed() {
    // Checked before the routine starts, so it begins with a real path.
    if (!lastRecordedVideoPath) {
        engine::LogInfo("No video thumbnail to export.");
        Append("No video thumbnail to export.\n");
        return;
    }
    ExportLastRecordedVideoThumbnail().Forget("bench thumbnail export");
}

engine::Task<void> ParseDevSceneController::ExportLastRecordedVideoThumbnail() {
    std::shared_ptr<PanelText> panel = messagePanelText;
    // Copied on the calling thread before the switch, because the bench may be gone once the
    // routine runs on a worker.
    const std::string video = lastRecordedVideoPath.value_or("");
    co_await engine::SwitchToThreadPool();
    std::exception_ptr failure;
    try {
        const std::string path =
            (engine::AppPaths::TemporaryCachePath() / fmt::format("thumbnail_{0}.jpg", LocalTimeStamp())).string();
        co_await AssetImageGenerator::GenerateAsync(video, AssetImageGenerator::Size::Size240, ImageUtils::OutputType::Jpeg, path);
        const auto permission = platform::IGalleryService::Current().SaveImageToGallery(
            path, "Thumbnail", "thumbnail.jpg", [panel](bool success, std::optional<std::string> saved) {
                if (success && saved) {
                    engine::LogInfo("Saved thumbnail to " + *saved + ".");
                    panel->Append("Saved thumbnail to " + *saved + ".\n");
                } else {
                    engine::LogInfo("Unable to save thumbnail.");
                    panel->Append("Unable to save thumbnail.\n");
                }
            });
        engine::LogInfo(std::string("Permission result: ") + PermissionName(permission));
    } catch (...) {
        // Covers both the making of the picture and the call to the gallery. A save that fails
        // later is reported by the callback instead.
        failure = std::current_exception();
    }
    if (failure) panel->Append(fmt::format("Failed to generate video thumbnail: {0}\n", Message(failure)));
}

void ParseDevSceneController::GetSessionVideoButtonPressed() {
    if (!videoPlayer || !videoPlayerScript) {
        Append("Failed to locate VideoPlayer.\n");
        return;
    }
    // The id comes from a recording or from the preset input id, so either is enough to play a
    // video.
    if (!lastSessionId) {
        Append("Please make a recording first.\n");
        return;
    }
    PlaySessionVideo().Forget("bench session video");
}

engine::Task<void> ParseDevSceneController::PlaySessionVideo() {
    engine::Ref<ParseDevSceneController> self(this);
    std::shared_ptr<PanelText> panel = messagePanelText;
    const std::string sessionId = lastSessionId.value_or("");
    const SceneRecorder::Quality quality = recordingQuality;
    // This path serves only the message about where the video comes from. What is played is the
    // local path that GetSessionVideo returns.
    const std::string path = SessionFileManager::instance().GetSessionVideoPath(sessionId, quality);
    panel->Append((SessionFileManager::IsPathLocalPath(path) ? "Loading video from local " : "Loading video from remote ") + path + ".\n");
    std::optional<std::string> local = co_await SessionFileManager::instance().GetSessionVideo(sessionId, quality);
    if (!local) {
        panel->Append("Unable to load video.\n");
        co_return;
    }
    co_await engine::SwitchToMainThread();
    ParseDevSceneController* controller = self.get();
    if (!controller) co_return;
    // The loaded video becomes the one the export buttons use.
    controller->lastRecordedVideoPath = *local;
    engine::GameObject* playerObject = controller->videoPlayer.get();
    ParseDevUIVideoPlayer* player = controller->videoPlayerScript.get();
    if (!playerObject || !player) co_return;
    // The player was hidden at the start, so it is made active before it is asked to play.
    playerObject->SetActive(true);
    // A weak handle, since the callback may run after the scene has been unloaded.
    engine::Ref<engine::GameObject> hide(playerObject);
    player->PlayOrStopVideo(*local, [hide](engine::VideoPlayer&) {
        if (engine::GameObject* object = hide.get()) object->SetActive(false);
    });
}

void ParseDevSceneController::GetSessionVideoThumbnailButtonPressed() {
    Logger::Log("TODO");
    [](void) -> engine::Task<void> {
        Logger::Log("Handle Get Session Video Thumbnail Button Pressed");
        co_return;
    }()
                    .Forget("bench session thumbnail");
}

// Pose model and benchmark.

void ParseDevSceneController::GetPoseDetectionFPS() { ReportPoseDetectionFPS().Forget("bench pose benchmark"); }

engine::Task<void> ParseDevSceneController::ReportPoseDetectionFPS() {
    std::shared_ptr<PanelText> panel = messagePanelText;
    // The routine shares ownership of the checker, which keeps it alive until the benchmark has
    // finished.
    auto checker = std::make_shared<Lumo::DeviceSpeedChecker>(poseDetectionConfig);
    std::vector<Lumo::PoseDetectionTestResult> results = co_await checker->GetAllAverageFPSForPoseDetection();
    for (const auto& result : results) {
        const auto processor = Lumo::MlProcessorUtils::ProcessorTypeString(static_cast<Lumo::ProcessorType>(result.processorType));
        // The cast drops the fraction, so 29.9 is shown as 29. A processor without a name gives
        // empty brackets.
        panel->Append(fmt::format("[{0}] {1}: {2}fps\n", processor.value_or(""), result.modelName, static_cast<int>(result.averageFPS)));
    }
}

void ParseDevSceneController::GetCurrentPoseDetectionConfig() {
    // ParseDevScene::Build supplies a configuration, so this guards a controller that was set up
    // without one.
    if (!poseDetectionConfig) throw std::logic_error("The bench has no pose detection configuration.");
    Append("currentModel: " + poseDetectionConfig->CurrentPoseModelName() + "\n");
    Append("currentProcessorType: " + poseDetectionConfig->CurrentProcessorName() + "\n");
}

void ParseDevSceneController::SwitchPoseDetectionModel() {
    if (!poseDetectionConfig) throw std::logic_error("The bench has no pose detection configuration.");
    // The name is read before the switch, because afterwards the configuration reports only the
    // new model.
    const std::string from = poseDetectionConfig->CurrentPoseModelName();
    poseDetectionConfig->SetDefaultModelToNext();
    Append("Change pose detection model\nfrom: " + from + "\nto: " + poseDetectionConfig->CurrentPoseModelName() + "\n");
}

// Errors.

void ParseDevSceneController::ThrowExceptionButtonPressed() {
    // Written before the throw, so the panel shows the press even though the exception leaves the
    // handler.
    Append("Thrown Test Exception.\n");
    throw std::runtime_error("Test Exception");
}

// Raises a signal rather than an exception, so no catch block sees it, unlike the test exception
// above.
void ParseDevSceneController::CrashDeliberatelyButtonPressed() { std::raise(SIGSEGV); }

// Quality levels.

void ParseDevSceneController::GetQualityLevel() {
    Append(fmt::format("Current quality level is {0}\n", engine::QualitySettings::GetQualityLevel()));
}

void ParseDevSceneController::DecreaseQualityLevel() {
    const int before = engine::QualitySettings::GetQualityLevel();
    engine::QualitySettings::DecreaseLevel();
    // The level is read again after the change, so the line shows what the engine really set and
    // not an assumed step.
    Append(fmt::format("Decreased quality level from {0} to {1}\n", before, engine::QualitySettings::GetQualityLevel()));
}

void ParseDevSceneController::IncreaseQualityLevel() {
    const int before = engine::QualitySettings::GetQualityLevel();
    engine::QualitySettings::IncreaseLevel();
    Append(fmt::format("Increased quality level from {0} to {1}\n", before, engine::QualitySettings::GetQualityLevel()));
}

// Outlets and the rest.

void ParseDevSceneController::ViewSessionPressed() { onViewSessionPressed.Publish(this); }

// Like ViewSessionPressed, this only announces the press with the bench as sender. What follows is
// up to the subscribers.
void ParseDevSceneController::TriggerHxcSurvey() { onTriggerHxcSurvey.Publish(this); }

void ParseDevSceneController::SendAttributionConversionEvents() {
    static const char* const kEvents[] = {"FIRST_ACTIVITY", "EXPORT_VIDEO", "HIGH_1WK_ENGAGEMENT", "HIGH_2WK_ENGAGEMENT"};
    // The bound has to match the number of names in the table; a larger one would read past its
    // end.
    const std::string event = kEvents[RandomBelow(4)];
    AnalyticsManager::shared().TrackAttributionEvent(event);
    Append("Sent randon " + std::string(platform::IAttributionService::Current().productName()) + " event " + event + ".\n");
}

void ParseDevSceneController::CheckAvailableSpace() {
    const fs::space_info space = fs::space(engine::AppPaths::PersistentDataPath());
    // The bytes are divided as whole numbers, so 1.5 MB is shown as 1MB. The figure is the space
    // open to an ordinary process, which can be less than the free space.
    Append(fmt::format("Available size: {0}MB\n", static_cast<int64_t>(space.available / (1024 * 1024))));
}

// Prints one configuration per press. The cancellation source belongs to this press alone: the
// first value is written and then cancels it, so later changes are not printed. It is shared
// because the callback can outlive this method.
void ParseDevSceneController::FetchRemoteConfig() {
    RemoteConfigManager& manager = RemoteConfigManager::instance();
    auto press = std::make_shared<engine::CancellationSource>();
    std::shared_ptr<PanelText> panel = messagePanelText;
    engine::Subscription subscription = manager.remoteConfig.Subscribe([panel, press](const RemoteConfig& config) {
        // Guards against a further value that arrives before the subscription has been taken down.
        if (press->IsCancellationRequested()) return;
        panel->Append("Remote config = " + RemoteConfigManager::ToJsonValue(config).dump() + ".\n");
        press->Cancel();
    });
    // If a value already came during Subscribe, the token is cancelled by the time it is attached
    // here.
    subscription.AddTo(press->Token());
    // Comes after the subscription, so the answer to this request cannot be missed.
    manager.FetchRemoteConfig();
}

void ParseDevSceneController::NewUserSeed() {
    PlayerPrefsStore::SetUserSeed(0.0f);
    // The line shows what the store returns after the write, not the value passed in.
    Append(fmt::format("New userSeed = {0}.\n", PlayerPrefsStore::userSeed()));
}

}  // namespace Fizzmoor::Common
