#pragma once

#include "backend/operations/generated/GetGameSessionByLocalIdResult.h"
#include "engine/async/Task.h"
#include "engine/reactive/ReactiveProperty.h"
#include "foundation/analytics/ActivityBase.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/ViewModel.h"
#include "media/recording/SceneRecorder.h"
#include "platform/graphql/OperationResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Fizzmoor::Common {

// The data of the session video screen: the session's identity, the message channels of its
// buttons, and the deletion, which the model carries out on every confirmation for its lifetime:
// the local files on a worker, and the backend's video flag. Main thread, unless noted.
class SessionVideoViewModel : public ViewModel, public std::enable_shared_from_this<SessionVideoViewModel> {
public:
    using SessionQueryResult = platform::graphql::OperationResult<Codegen::IGetGameSessionByLocalIdResult>;
    // The first reply of the backend's session query; fails on a transport error.
    using SessionQuery = std::function<engine::Task<SessionQueryResult>(std::string localId)>;
    // Starts the clearing of the session's video on the backend, not awaited.
    using VideoDeletion = std::function<void(std::string objectId)>;

    static constexpr const char* kNullSessionPrefix = "Session Info for ";
    static constexpr const char* kRemoteErrorPrefix = "Error in calling DeleteRemoteVideoAsync for session ";

    AsyncMessageBroker<EmptyMessage> onTapClose;
    AsyncMessageBroker<EmptyMessage> onConfirmDeleteVideo;
    AsyncMessageBroker<EmptyMessage> onTapShareVideo;
    AsyncMessageBroker<EmptyMessage> onTapDownloadVideo;
    engine::ReactiveProperty<bool> showShareVideoButton;
    engine::ReactiveProperty<bool> showDownloadButton;
    // The deletion started last: local and remote together.
    std::optional<engine::Task<>> videoDeleteTask;
    // A URL or path; empty: the session's own file is looked up.
    std::string videoUrl;
    std::string sessionLocalId;
    std::optional<ActivityBase> game;
    bool isPersonalBest = false;
    SceneRecorder::Quality videoQuality = SceneRecorder::Quality::P720;

    // The backend, through the gateway unless a caller (a test) replaces them.
    SessionQuery querySessionByLocalId;
    VideoDeletion deleteSessionVideo;

    // Made shared (the deletion keeps the model alive while it runs).
    static std::shared_ptr<SessionVideoViewModel> Create(std::string videoUrl, std::string sessionLocalId,
                                                         std::optional<ActivityBase> game, bool isPersonalBest);
    static std::shared_ptr<SessionVideoViewModel> Create(std::string sessionLocalId, std::optional<ActivityBase> game,
                                                         bool isPersonalBest);
    static std::shared_ptr<SessionVideoViewModel> Create(std::string videoUrl, std::string sessionLocalId);
    static std::shared_ptr<SessionVideoViewModel> Create(std::string sessionLocalId);

    SessionVideoViewModel(std::string videoUrl, std::string sessionLocalId, std::optional<ActivityBase> game,
                          bool isPersonalBest);
    ~SessionVideoViewModel() override;

    // videoUrl, or the session's local file, downloaded into the cache when only the backend has
    // it; none when there is none.
    engine::Task<std::optional<std::string>> GetVideoUrl();
    // Purges the session's local files on a worker.
    engine::Task<> DeleteLocalVideo();
    // Finds the session on the backend and starts clearing its video; failures are logged.
    engine::Task<> DeleteRemoteVideoAsync();

private:
    void Delete();
    engine::CancellationSource lifetime_;
};

}  // namespace Fizzmoor::Common
