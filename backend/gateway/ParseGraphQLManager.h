#pragma once

#include "backend/gateway/CreateFileGQL.h"
#include "backend/gateway/ParseCurrentUser.h"
#include "backend/operations/generated/GQLClient.h"
#include "backend/state/generated/GQLClientServiceCollectionExtensions.h"
#include "engine/base/Cancellation.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/ProtectedStorage.h"
#include "platform/graphql/DateTimeOffset.h"
#include "platform/graphql/Observable.h"
#include "platform/graphql/OperationResult.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The app's one door to its backend: a GraphQL endpoint with Parse conventions. Holds the request
// headers (application id always, session token while logged in), the typed client, the upload
// client and the current user with its shared anonymous login.
//
// Thread-safe: callable from the main thread and from workers. Tasks are std::futures whose work
// runs on threads of their own; current-user notifications arrive on the thread that assigns.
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
    // with the new user's id after every successful login (wired by the app).
    struct Environment {
        engine::PreferenceStore* preferences = nullptr;
        engine::ProtectedStorage* protectedStorage = nullptr;
        std::optional<std::string> applicationId;
        std::function<void(const std::string& userId, bool)> createAccount;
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
    std::vector<std::pair<std::string, std::string>> headers() const;

    // Login and the current user.
    std::shared_future<UserPtr> GetCurrentLoginAnonymously();
    std::future<UserPtr> LogInAnonymously();
    std::future<std::shared_ptr<const Codegen::ILogOutResult>> LogOut();
    std::future<std::shared_ptr<const Codegen::IUpdateUserResult>> SaveCurrentUserDataToRemote();
    std::future<bool> UpdateCurrentUser(std::function<UserPtr(UserPtr)> updateDelegate, bool shouldSaveToRemoteFirst);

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

    // Logs each message as "Got GraphQLError: <message>", then throws one with the first message.
    static void ThrowGraphQLErrorsIfNeeded(const std::optional<std::vector<std::string>>& errors);
    // Runs on the calling thread (the upload worker); logs in first when nobody is logged in.
    CreateFileGQL::Response UploadFile(const std::filesystem::path& path, const std::optional<std::string>& remoteFilename,
                                       const engine::CancellationToken& cancellationToken);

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
    UserPtr LogInAnonymouslyNow();
    // A reply refused the session token it carried: a current user holding that token is cleared.
    void OnSessionTokenRejected(const std::string& token);
    template <class T>
    ResultObservable<T> AfterLogin(std::function<ResultObservable<T>(const UserPtr&)> start);

    Environment environment_;
    std::string endpoint_;
    mutable std::mutex headersMutex_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::shared_ptr<Codegen::GQLClientServices> services_;
    std::shared_ptr<const Codegen::IGQLClient> gqlClient_;

    mutable std::recursive_mutex userMutex_;
    UserPtr currentUser_;
    std::map<size_t, std::function<void(const UserPtr&)>> subscribers_;
    size_t nextSubscriber_ = 1;

    std::mutex loginMutex_;
    std::optional<std::shared_future<UserPtr>> loginAnonymouslyTaskRef_;
};
