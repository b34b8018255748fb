/*
 * Backs the session video screen: it answers where the video is and deletes it once the user
 * confirms. The shorter Create overloads lead to the four-argument one, which makes the shared
 * model and subscribes Delete to the confirmation channel. A confirmation then starts two jobs: a
 * purge of the local files on a worker, and a gateway query that turns the local id into the
 * object id needed to clear the video there. The lifetime source ties the subscription to the
 * model, and the running deletion holds the model until both jobs end.
 */
#include "gameruntime/views/SessionVideoViewModel.h"

#include "backend/gateway/ParseGraphQLManager.h"
#include "backend/operations/generated/GetGameSessionByLocalId_GameSessions_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GetGameSessionByLocalId_GameSessions_GameSessionConnection.h"
#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "foundation/analytics/AnalyticsManager.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "media/sharing/VideoShareUtils.h"

#include <stdexcept>
#include <vector>

namespace Fizzmoor::Common {

namespace {

// Throws instead of returning null, so callers can dereference at once. With the default functions
// both gateway calls run inside DeleteRemoteVideoAsync's try, which logs the message.
std::shared_ptr<ParseGraphQLManager> Gateway() {
    auto gateway = ParseGraphQLManager::instance();
    if (!gateway) throw std::runtime_error("Failed to initialize ParseGraphQLManager.");
    return gateway;
}

// Bridges the gateway's callbacks to an awaitable task: a reply completes it, an error is rethrown
// at the co_await. Both callbacks hold a copy of the source, and this relies on copies completing
// the same task.
engine::Task<SessionVideoViewModel::SessionQueryResult> QueryGateway(std::string localId) {
    engine::CompletionSource<SessionVideoViewModel::SessionQueryResult> source;
    auto subscription = Gateway()->GetGameSessionByLocalId(localId).Subscribe(
        [source](const SessionVideoViewModel::SessionQueryResult& result) mutable { source.SetResult(result); },
        [source](std::exception_ptr error) mutable { source.SetException(error); });
    SessionVideoViewModel::SessionQueryResult result = co_await source.GetTask();
    subscription.Dispose();
    co_return result;
}

// Returns once the request is started; its outcome shows up only in the log. The callbacks copy
// objectId because they may run after this call has returned.
void DeleteOnGateway(std::string objectId) {
    Gateway()->DeleteGameSessionVideo(objectId).Subscribe(
        [objectId](const auto& result) {
            // A reply that arrives can still carry errors. HasErrors comes first because front()
            // needs a non-empty list, and only the first message is logged.
            if (result.HasErrors()) {
                engine::LogError("SessionVideoViewModel: clearing the video of session object " + objectId +
                                 " failed: " + result.Errors->front().Message);
            }
        },
        [objectId](std::exception_ptr error) {
            // An exception_ptr has no readable message, so it is rethrown here to be caught by
            // type. Anything not derived from std::exception is logged without a detail.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                engine::LogError("SessionVideoViewModel: clearing the video of session object " + objectId +
                                 " failed: " + e.what());
            } catch (...) {
                engine::LogError("SessionVideoViewModel: clearing the video of session object " + objectId + " failed");
            }
        });
}

}  // namespace

// The subscription is made here and not in the constructor, because a weak pointer to the model
// exists only once a shared pointer owns it.
std::shared_ptr<SessionVideoViewModel> SessionVideoViewModel::Create(std::string videoUrl, std::string sessionLocalId,
                                                                     std::optional<ActivityBase> game,
                                                                     bool isPersonalBest) {
    auto model = std::make_shared<SessionVideoViewModel>(std::move(videoUrl), std::move(sessionLocalId), std::move(game),
                                                         isPersonalBest);
    // The channel is a member of the model, so a strong capture would make the model own itself
    // and its destructor would never run.
    std::weak_ptr<SessionVideoViewModel> weak = model;
    model->onConfirmDeleteVideo.Subscribe(
        [weak](const EmptyMessage&) {
            if (auto self = weak.lock()) self->Delete();
        },
        model->lifetime_.Token());
    return model;
}

// The empty URL makes GetVideoUrl look the file up by session id.
std::shared_ptr<SessionVideoViewModel> SessionVideoViewModel::Create(std::string sessionLocalId,
                                                                     std::optional<ActivityBase> game,
                                                                     bool isPersonalBest) {
    return Create("", std::move(sessionLocalId), std::move(game), isPersonalBest);
}

std::shared_ptr<SessionVideoViewModel> SessionVideoViewModel::Create(std::string videoUrl, std::string sessionLocalId) {
    return Create(std::move(videoUrl), std::move(sessionLocalId), std::nullopt, false);
}

// For example, Create("s1") becomes Create("", "s1", nullopt, false): the file is looked up, and a
// deletion sends no analytics.
std::shared_ptr<SessionVideoViewModel> SessionVideoViewModel::Create(std::string sessionLocalId) {
    return Create("", std::move(sessionLocalId), std::nullopt, false);
}

// Both buttons take the same permission, read once here; a later change reaches them only through
// the reactive properties.
SessionVideoViewModel::SessionVideoViewModel(std::string videoUrl_, std::string sessionLocalId_,
                                             std::optional<ActivityBase> game_, bool isPersonalBest_)
    : showShareVideoButton(VideoShareUtils::IsShareVideoAllowed()),
      showDownloadButton(VideoShareUtils::IsShareVideoAllowed()),
      videoUrl(std::move(videoUrl_)),
      sessionLocalId(std::move(sessionLocalId_)),
      game(std::move(game_)),
      isPersonalBest(isPersonalBest_),
      querySessionByLocalId(&QueryGateway),
      deleteSessionVideo(&DeleteOnGateway) {
    token = lifetime_.Token();
}

// The body runs before the members are destroyed, so the subscription is cancelled while its
// channel still exists.
SessionVideoViewModel::~SessionVideoViewModel() { lifetime_.Cancel(); }

engine::Task<std::optional<std::string>> SessionVideoViewModel::GetVideoUrl() {
    // A given URL wins and is returned as it stands, without a check that it can be opened.
    if (!videoUrl.empty()) co_return videoUrl;
    // Temp, Cache, then Upload (through a Cache copy), else downloaded into Cache; none when the
    // download fails. The file work runs on a worker; this goes on at a frame update.
    co_return co_await SessionFileManager::instance().GetSessionVideo(sessionLocalId, videoQuality);
}

engine::Task<> SessionVideoViewModel::DeleteLocalVideo() {
    const std::string localId = sessionLocalId;
    // The job holds its own copy of the id, so the worker never reads the model, which belongs to
    // the main thread.
    std::function<void()> purge = [localId] { SessionFileManager::PurgeSingleFile(localId); };
    co_await engine::RunOnThreadPool(purge);
}

// Completes when the clearing has been started, not when the backend has done it. Failures end in
// the log, except cancellation, which goes on to the awaiter.
engine::Task<> SessionVideoViewModel::DeleteRemoteVideoAsync() {
    const std::string localId = sessionLocalId;
    try {
        const SessionQueryResult reply = co_await querySessionByLocalId(localId);
        if (reply.HasErrors()) throw std::runtime_error(reply.Errors->front().Message);
        // Each level is null when the one before it is, so one check below covers a gap at any
        // depth.
        const auto& sessions = reply.Data ? reply.Data->GameSessions() : nullptr;
        const auto& edges = sessions ? sessions->Edges() : nullptr;
        if (!reply.Data || !sessions || !edges) {
            engine::LogError(kNullSessionPrefix + localId + " is null.");
            co_return;
        }
        // An empty list is kept apart from a null one: it throws, and the handler below logs it
        // with the error prefix.
        if (edges->empty()) throw std::out_of_range("the backend has no session with this local id");
        const auto& edge = edges->front();
        const auto& node = edge ? edge->Node() : nullptr;
        if (!node) {
            engine::LogError(kNullSessionPrefix + localId + " is null.");
            co_return;
        }
        deleteSessionVideo(node->ObjectId());
    } catch (const engine::OperationCanceledException&) {
        throw;
    } catch (const std::exception& error) {
        engine::LogError(kRemoteErrorPrefix + localId + ". " + error.what());
    }
}

// Needs a model owned by a shared pointer, as Create makes it, and returns before the work is
// finished.
void SessionVideoViewModel::Delete() {
    std::vector<engine::Task<>> both;
    both.push_back(DeleteLocalVideo());
    both.push_back(DeleteRemoteVideoAsync());
    // The combination keeps the model alive until both have finished.
    auto self = shared_from_this();
    // The model and the tasks are passed as parameters because a coroutine copies those into its
    // frame; captures would vanish with this temporary lambda at the first suspension.
    auto combined = [](std::shared_ptr<SessionVideoViewModel> keep, std::vector<engine::Task<>> tasks) -> engine::Task<> {
        co_await engine::WhenAll(std::move(tasks));
        (void)keep;
    }(self, std::move(both));
    videoDeleteTask = combined;
    combined.Forget("SessionVideoViewModel.Delete");
    // Sent when the deletion starts, whatever its outcome; without a game there is no activity id
    // to report.
    if (game) AnalyticsManager::shared().TrackDeleteVideoPrompt(game->id, sessionLocalId);
}

}  // namespace Fizzmoor::Common
