#pragma once

#include "backend/gateway/CreateFileGQL.h"
#include "backend/gateway/GraphQLError.h"
#include "backend/gateway/GraphQLHttpClient.h"
#include "backend/gateway/GraphQLRequest.h"
#include "backend/gateway/GraphQLResponse.h"
#include "backend/gateway/ParseCurrentUser.h"
#include "backend/operations/generated/AdminGetGameSessionByLocalIds_GameSessions_Edges_GameSessionEdge.h"
#include "backend/operations/generated/AdminGetGameSessionBySessionIds_GameSessions_Edges_GameSessionEdge.h"
#include "backend/operations/generated/GQLClient.h"
#include "backend/operations/generated/GetFailedToSetupRecordings_GetFailedToSetupRecordings_SetupRecordingData.h"
#include "backend/state/generated/GQLClientServiceCollectionExtensions.h"
#include "engine/async/Task.h"
#include "engine/base/Cancellation.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/ProtectedStorage.h"
#include "foundation/util/GameId.h"
#include "foundation/util/UserEloRatingManager.h"
#include "platform/graphql/DateTimeOffset.h"
#include "platform/graphql/Observable.h"
#include "platform/graphql/OperationResult.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The app's one door to its backend: a GraphQL endpoint with Parse conventions. Holds the request
// headers (application id always, session token while logged in), the typed client, the plain
// client (cloud functions and the upload) and the current user with its shared anonymous login.
//
// Thread-safe: callable from the main thread and from workers. Requests run on the engine's worker
// pool; login, logout and the remote-first update assign the current user back on the main thread
// (their tasks complete there), other calls complete where their reply arrives. Current-user
// notifications arrive on the thread that assigns.
class ParseGraphQLManager : public std::enable_shared_from_this<ParseGraphQLManager> {
public:
    using ParseCurrentUser = ::ParseCurrentUser;
    using UserPtr = std::shared_ptr<ParseCurrentUser>;
    template <class T>
    using ResultObservable = platform::graphql::Observable<platform::graphql::OperationResult<T>>;

    static constexpr const char* currentUserStorageKey = "ParseCurrentUser";
    static constexpr const char* parseSessionTokenHeaderKey = "X-Parse-Session-Token";
    static constexpr const char* parseAppIdHeaderKey = "X-Parse-Application-Id";
    // The protected-storage entry of the session token.
    static constexpr const char* sessionTokenEntryName = "ParseSessionToken";

    // What an instance is built with. Unset stores are the shared ones; an unset application id
    // is read from the configuration asset. createAccount is the analytics account hook, called
    // on the main thread with the new user's id after every successful login (wired by the app).
    // The timeouts bound each whole request (zero: no limit); a request past its limit fails.
    struct Environment {
        engine::PreferenceStore* preferences = nullptr;
        engine::ProtectedStorage* protectedStorage = nullptr;
        std::optional<std::string> applicationId;
        std::function<void(const std::string& userId, bool)> createAccount;
        std::chrono::milliseconds requestTimeout{30000};
        std::chrono::milliseconds uploadTimeout{600000};
    };
    // Used by the next Initialize; the app and tests set it before the first use.
    static void SetEnvironment(Environment environment);

    // "Current user not exist": the one error of every call whose login step failed.
    static std::exception_ptr currentUserNotExistException();

    static std::shared_ptr<ParseGraphQLManager> instance();
    static void Initialize(std::optional<std::string> optionalEndpoint = std::nullopt);
    // The old instance is left as it is: requests running on it complete against it.
    static void Reinitalize(std::optional<std::string> optionalEndpoint = std::nullopt);

    const std::string& endpoint() const { return endpoint_; }
    UserPtr currentUser() const;
    // Called at once with the current value, then at every assignment (on the assigning thread).
    // Returns an id for UnsubscribeCurrentUser.
    size_t SubscribeCurrentUser(std::function<void(const UserPtr&)> handler);
    void UnsubscribeCurrentUser(size_t id);

    void SetHttpClientHeader(const std::string& key, const std::optional<std::string>& value);
    // The map the typed client's requests take their headers from.
    std::vector<std::pair<std::string, std::string>> headers() const;
    // The plain client (cloud functions and the file upload); its default headers mirror headers().
    const std::shared_ptr<GraphQLHttpClient>& client() const { return client_; }

    // Login and the current user. The shared login is one task that any number of callers await;
    // a finished one (user or failure) is replaced by the next call.
    engine::Task<UserPtr> GetCurrentLoginAnonymously();
    engine::Task<UserPtr> LogInAnonymously();
    // None when nobody was logged in.
    engine::Task<std::shared_ptr<const Codegen::ILogOutResult>> LogOut();
    engine::Task<std::shared_ptr<const Codegen::IUpdateUserResult>> SaveCurrentUserDataToRemote();
    // updateDelegate maps a copy of the current user to the updated one, or to none to give up.
    engine::Task<bool> UpdateCurrentUser(std::function<UserPtr(UserPtr)> updateDelegate, bool shouldSaveToRemoteFirst);
    // Binds an Elo rating manager to this gateway's current user: its record is read from the
    // user, and an update replaces it and saves the user locally and then to the backend without
    // waiting (a failed save goes to the unobserved-failure report). No user: nothing is updated.
    UserEloRatingManager::UserAccess EloRatingAccess();
    // After the shared login, later calls use userId as the current user's id; nothing is stored
    // or notified.
    engine::Task<void> Impersonate(std::string userId);

    // Game sessions; those that need a user log in first and fail with "Current user not exist"
    // when that fails. Nothing is sent before the observable is subscribed.
    ResultObservable<Codegen::ICreateGameSessionResult> CreateSession(std::string localId, std::string gameId,
                                                                      platform::graphql::DateTimeOffset startAt,
                                                                      platform::graphql::DateTimeOffset endAt,
                                                                      bool hasVideo, float score);
    ResultObservable<Codegen::ICreateGameSessionResult> CreateBattleSession(
        std::string localId, std::string gameId, platform::graphql::DateTimeOffset startAt,
        platform::graphql::DateTimeOffset endAt, bool hasVideo, float leftPlayerScore, float rightPlayerScore);
    ResultObservable<Codegen::IGetUserBestScoreAndSessionsCountResult> GetUserBestScoreAndSessionsCount(std::string gameId);
    // The second form needs no login and reads another user's best and recent sessions.
    ResultObservable<Codegen::IGetUserBestAndRecentSessionsResult> GetUserBestScoreAndSessionsCount(std::string userId,
                                                                                                  std::string gameId);
    ResultObservable<Codegen::IGetUserBestAndRecentSessionsResult> GetUserBestAndRecentSessions(std::string gameId);
    ResultObservable<Codegen::IGetBestGameSessionsResult> GetBestGameSessions(std::string gameId,
                                                                              platform::graphql::DateTimeOffset since,
                                                                              platform::graphql::DateTimeOffset until,
                                                                              int32_t limit);
    // Sends the given userId, not the logged-in user's.
    ResultObservable<Codegen::IGetUserGameSessionsByGameIdsResult> GetUserGameSessionsByGameIds(
        std::string userId, std::vector<std::string> gameIds, int32_t limit);
    ResultObservable<Codegen::IGetGameSessionByLocalIdResult> GetGameSessionByLocalId(std::string localId);
    ResultObservable<Codegen::IDeleteGameSessionVideoResult> DeleteGameSessionVideo(std::string sessionObjectId);

    // Staff look-ups. None of them logs in: they rely on a login made earlier. Times are Unix
    // seconds, sent as their low 32 bits; games are sent as member names. The tasks complete where
    // the reply arrives (no thread switch) and fail on transport and GraphQL errors.
    struct UserRecordingStats {
        std::string userId;
        std::optional<std::string> gameId;  // none for a row over all games
        platform::graphql::DateTimeOffset userCreatedAt;  // offset zero
        int32_t numberOfRecordings = 0;
        int32_t numberOfRecordedDays = 0;
    };
    struct GetUserRecordingStatsResponse {
        std::vector<UserRecordingStats> result;
    };
    struct GetSessionVideoUrlResponse {
        std::string downloadUrl;
        // Members missing from the object keep their defaults; a member of another kind throws.
        static GetSessionVideoUrlResponse FromJson(const nlohmann::json& json);
    };
    struct GetUserRandomSessionsDataRow {
        std::string userId;
        std::string sessionId;
        std::string localId;
        std::string downloadUrl;
        static GetUserRandomSessionsDataRow FromJson(const nlohmann::json& json);
    };
    struct GetUserRandomSessionsResponse {
        std::vector<GetUserRandomSessionsDataRow> result;
    };
    using FailedToSetupRow = std::shared_ptr<const Codegen::IGetFailedToSetupRecordings_GetFailedToSetupRecordings>;
    using SessionIdsEdge = std::shared_ptr<const Codegen::IAdminGetGameSessionBySessionIds_GameSessions_Edges>;
    using LocalIdsEdge = std::shared_ptr<const Codegen::IAdminGetGameSessionByLocalIds_GameSessions_Edges>;

    // The low 32 bits of a 64-bit count of seconds, as the staff queries send it.
    static int32_t ToInt32Seconds(int64_t seconds) { return static_cast<int32_t>(static_cast<uint32_t>(seconds)); }
    // A count of seconds since 1970-01-01 00:00 UTC as a date-time at offset zero.
    static platform::graphql::DateTimeOffset FromUnixSeconds(int64_t seconds);

    // The data itself; a reply without data fails with an argument-null error naming "result".
    engine::Task<std::shared_ptr<const Codegen::IGetEngagedUsersResult>> GetEngagedUsers(
        std::optional<Fizzmoor::Common::GameId> gameId, int64_t since, int64_t until, int32_t limit);
    engine::Task<std::shared_ptr<const Codegen::IGetLeastEngagedUsersResult>> GetLeastEngagedUsers(
        std::optional<Fizzmoor::Common::GameId> gameId, int64_t since, int64_t until, int32_t limit);
    engine::Task<std::shared_ptr<const Codegen::IGetRandomGameSessionsResult>> GetRandomGameSessions(
        Fizzmoor::Common::GameId gameId, int64_t since, int64_t until, int32_t limit);
    // userIds none: sent as null. Rows in reply order; a missing list gives an empty result.
    engine::Task<GetUserRecordingStatsResponse> GetUserRecordingStats(
        std::optional<std::vector<std::string>> userIds, std::vector<Fizzmoor::Common::GameId> gameIds, int64_t since,
        int64_t until, bool includeGlobalGameStats);
    // Missing data or list: an empty list.
    engine::Task<std::vector<FailedToSetupRow>> GetFailedToSetupRecordings(std::optional<Fizzmoor::Common::GameId> gameId,
                                                                          int64_t since, int64_t until, int32_t limit);
    // The edges that are present, in reply order; missing data or edges: an empty list.
    engine::Task<std::vector<SessionIdsEdge>> AdminGetSessionsBySessionIds(std::vector<std::string> sessionIds);
    engine::Task<std::vector<LocalIdsEdge>> AdminGetSessionsByLocalIds(std::vector<std::string> localIds);
    // Cloud functions through the plain client, without login. A function result that is missing
    // or not an object fails GetSessionVideoUrl; GetUserRandomSessions gives an empty result for
    // a null or plain result and fails on an element that is not a row.
    engine::Task<GetSessionVideoUrlResponse> GetSessionVideoUrl(std::string localId);
    engine::Task<GetUserRandomSessionsResponse> GetUserRandomSessions(std::string userId,
                                                                      std::optional<Fizzmoor::Common::GameId> gameId,
                                                                      int64_t since, int64_t until, int32_t limit);

    // Sends a plain request (or one that builds its own message, such as GraphQLCreateFileRequest)
    // through the plain client; with requiresAuth it first awaits the shared login when nobody is
    // logged in, failing with the login's error. GraphQL errors stay in the response.
    template <class T, class Request>
    engine::Task<GraphQLResponse<T>> SendMutationAsync(Request request, engine::CancellationToken cancellationToken,
                                                       bool requiresAuth) {
        return SendMutation<T, Request>(shared_from_this(), std::move(request), std::move(cancellationToken), requiresAuth);
    }

    // Logs each message as "Got GraphQLError: <message>", then throws one with the first message.
    static void ThrowGraphQLErrorsIfNeeded(const std::optional<std::vector<GraphQLError>>& errors);
    // Logs in first when nobody is logged in; the file is streamed, closed in every case and left
    // in place. Does not switch threads itself: it goes on where the reply (or the login) completes.
    engine::Task<GraphQLCodeGen::CreateFileGQL::Response> UploadFile(std::filesystem::path path,
                                                                     std::optional<std::string> remoteFilename,
                                                                     engine::CancellationToken cancellationToken);

    // Builds, loads the stored user and binds storage; Initialize stores it as the instance.
    static std::shared_ptr<ParseGraphQLManager> Create(std::optional<std::string> optionalEndpoint, Environment environment);

    ParseGraphQLManager(std::optional<std::string> optionalEndpoint, Environment environment);
    ParseGraphQLManager(const ParseGraphQLManager&) = delete;
    ParseGraphQLManager& operator=(const ParseGraphQLManager&) = delete;

private:
    class SessionCheckingFactory;

    void LoadCurrentUserDataFromStorage();
    void SaveCurrentUserDataToStorage(const UserPtr& user);
    void SetupBindings();
    void SetCurrentUser(UserPtr user);
    static engine::Task<UserPtr> LogInAnonymouslyNow(std::shared_ptr<ParseGraphQLManager> self);
    static engine::Task<std::shared_ptr<const Codegen::ILogOutResult>> LogOutNow(std::shared_ptr<ParseGraphQLManager> self);
    static engine::Task<std::shared_ptr<const Codegen::IUpdateUserResult>> SaveToRemote(
        std::shared_ptr<ParseGraphQLManager> self, UserPtr user);
    static engine::Task<bool> UpdateLocalFirst(std::shared_ptr<ParseGraphQLManager> self, UserPtr updated);
    static engine::Task<bool> UpdateRemoteFirst(std::shared_ptr<ParseGraphQLManager> self, UserPtr updated);
    static engine::Task<void> ImpersonateAfterLogin(std::shared_ptr<ParseGraphQLManager> self, std::string userId);
    static engine::Task<GraphQLCodeGen::CreateFileGQL::Response> Upload(std::shared_ptr<ParseGraphQLManager> self,
                                                                        std::filesystem::path path,
                                                                        std::optional<std::string> remoteFilename,
                                                                        engine::CancellationToken cancellationToken);
    template <class T, class Request>
    static engine::Task<GraphQLResponse<T>> SendMutation(std::shared_ptr<ParseGraphQLManager> self, Request request,
                                                         engine::CancellationToken cancellationToken, bool requiresAuth) {
        if (requiresAuth && !self->currentUser()) co_await self->GetCurrentLoginAnonymously();
        co_return co_await self->client_->SendMutationAsync<T>(std::move(request), std::move(cancellationToken));
    }
    // A reply refused the session token it carried: a current user holding that token is cleared.
    void OnSessionTokenRejected(const std::string& token);
    template <class T>
    ResultObservable<T> AfterLogin(std::function<ResultObservable<T>(const UserPtr&)> start);

    Environment environment_;
    std::string endpoint_;
    mutable std::mutex headersMutex_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::shared_ptr<GraphQLHttpClient> client_;
    std::shared_ptr<Codegen::GQLClientServices> services_;
    std::shared_ptr<const Codegen::IGQLClient> gqlClient_;

    mutable std::recursive_mutex userMutex_;
    UserPtr currentUser_;
    std::map<size_t, std::function<void(const UserPtr&)>> subscribers_;
    size_t nextSubscriber_ = 1;

    std::mutex loginMutex_;
    engine::Task<UserPtr> loginAnonymouslyTaskRef_;
};
