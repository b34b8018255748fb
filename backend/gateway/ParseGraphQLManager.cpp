#include "backend/gateway/ParseGraphQLManager.h"

#include "backend/gateway/GraphQLCreateFileRequest.h"
#include "backend/operations/generated/UserPointerInput.h"
#include "engine/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"
#include "platform/graphql/CurlHttpClient.h"
#include "platform/graphql/CurlHttpClientFactory.h"
#include "platform/graphql/Exceptions.h"
#include "platform/graphql/GraphQLClientException.h"
#include "platform/graphql/StandardSerializers.h"

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace {

std::mutex gInstanceMutex;
std::shared_ptr<ParseGraphQLManager> gInstance;
ParseGraphQLManager::Environment gEnvironment;

std::string NewUuid() {
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    uint64_t high, low;
    {
        std::lock_guard lock(mutex);
        high = random();
        low = random();
    }
    high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xFFFF, high & 0xFFFF,
                       low >> 48, low & 0xFFFFFFFFFFFFull);
}

// The backend answers a session token it does not know with HTTP 400 and code 209.
bool IsInvalidSessionReply(const platform::graphql::HttpPostResult& reply) {
    if (reply.StatusCode != 400) return false;
    auto body = nlohmann::json::parse(reply.Body, nullptr, false);
    return body.is_object() && body.contains("code") && body["code"].is_number_integer() && body["code"].get<int>() == 209;
}

std::optional<std::string> HeaderValue(const std::vector<std::pair<std::string, std::string>>& headers,
                                       const std::string& key) {
    for (const auto& [name, value] : headers) {
        if (name == key) return value;
    }
    return std::nullopt;
}

template <class T>
void ThrowOnErrors(const platform::graphql::OperationResult<T>& result) {
    if (!result.HasErrors()) return;
    for (const auto& error : *result.Errors) {
        if (error.Exception) std::rethrow_exception(error.Exception);
    }
    throw platform::graphql::GraphQLClientException(*result.Errors);
}

// Runs work on a thread of its own and hands back its future.
template <class F>
auto Spawn(F work) {
    return std::async(std::launch::async, std::move(work));
}

}  // namespace

// Makes the typed client's HTTP clients, watching their replies for a refused session token.
class ParseGraphQLManager::SessionCheckingFactory : public platform::graphql::IHttpClientFactory {
public:
    class Client : public platform::graphql::IHttpClient {
    public:
        Client(std::shared_ptr<platform::graphql::IHttpClient> inner, std::weak_ptr<ParseGraphQLManager> owner)
            : inner_(std::move(inner)), owner_(std::move(owner)) {}
        platform::graphql::HttpPostResult PostJson(const std::string& body,
                                                   const engine::CancellationToken& cancellationToken) override {
            auto reply = inner_->PostJson(body, cancellationToken);
            if (IsInvalidSessionReply(reply)) {
                auto token = HeaderValue(Configuration().DefaultRequestHeaders, parseSessionTokenHeaderKey);
                if (auto owner = owner_.lock(); owner && token) owner->OnSessionTokenRejected(*token);
            }
            return reply;
        }
        const platform::graphql::HttpClientConfiguration& Configuration() const override { return inner_->Configuration(); }

    private:
        std::shared_ptr<platform::graphql::IHttpClient> inner_;
        std::weak_ptr<ParseGraphQLManager> owner_;
    };

    explicit SessionCheckingFactory(ParseGraphQLManager* owner) : owner_(owner) {}

    std::shared_ptr<platform::graphql::IHttpClient> CreateClient(const std::string& name) override {
        return std::make_shared<Client>(curl_.CreateClient(name), owner_->weak_from_this());
    }
    platform::graphql::CurlHttpClientFactory& Curl() { return curl_; }

private:
    ParseGraphQLManager* owner_;
    platform::graphql::CurlHttpClientFactory curl_;
};

void ParseGraphQLManager::SetEnvironment(Environment environment) {
    std::lock_guard lock(gInstanceMutex);
    gEnvironment = std::move(environment);
}

std::exception_ptr ParseGraphQLManager::currentUserNotExistException() {
    static const std::exception_ptr error = std::make_exception_ptr(std::runtime_error("Current user not exist"));
    return error;
}

std::shared_ptr<ParseGraphQLManager> ParseGraphQLManager::instance() {
    {
        std::lock_guard lock(gInstanceMutex);
        if (gInstance) return gInstance;
    }
    Initialize(std::nullopt);
    std::lock_guard lock(gInstanceMutex);
    if (!gInstance) throw std::runtime_error("Failed to initialize ParseGraphQLManager.");
    return gInstance;
}

void ParseGraphQLManager::Initialize(std::optional<std::string> optionalEndpoint) {
    static std::recursive_mutex initMutex;
    std::lock_guard initLock(initMutex);
    Environment environment;
    {
        std::lock_guard lock(gInstanceMutex);
        if (gInstance) return;
        environment = gEnvironment;
    }
    auto manager = std::make_shared<ParseGraphQLManager>(std::move(optionalEndpoint), std::move(environment));
    {
        std::lock_guard lock(gInstanceMutex);
        gInstance = manager;
    }
    manager->LoadCurrentUserDataFromStorage();
    manager->SetupBindings();
    Logger::Log("Initialized ParseGraphQLManager");
}

void ParseGraphQLManager::Reinitalize(std::optional<std::string> optionalEndpoint) {
    {
        std::lock_guard lock(gInstanceMutex);
        gInstance.reset();
    }
    Initialize(std::move(optionalEndpoint));
}

std::shared_ptr<ParseGraphQLManager> ParseGraphQLManager::Create(std::optional<std::string> optionalEndpoint,
                                                                 Environment environment) {
    auto manager = std::make_shared<ParseGraphQLManager>(std::move(optionalEndpoint), std::move(environment));
    manager->LoadCurrentUserDataFromStorage();
    manager->SetupBindings();
    Logger::Log("Initialized ParseGraphQLManager");
    return manager;
}

ParseGraphQLManager::ParseGraphQLManager(std::optional<std::string> optionalEndpoint, Environment environment)
    : environment_(std::move(environment)) {
    if (!environment_.preferences) environment_.preferences = &engine::PreferenceStore::Shared();
    if (!environment_.protectedStorage) environment_.protectedStorage = &engine::ProtectedStorage::Shared();
    endpoint_ = optionalEndpoint ? *optionalEndpoint : GlobalConfig::instance().parseGraphQLEndpoint;
    if (endpoint_.rfind("http://", 0) != 0 && endpoint_.rfind("https://", 0) != 0) {
        throw std::invalid_argument("The GraphQL endpoint is not an absolute URL.");
    }
    std::string applicationId =
        environment_.applicationId ? *environment_.applicationId : GlobalConfig::instance().parseApplicationId;

    auto factory = std::make_shared<SessionCheckingFactory>(this);
    factory->Curl().AddConfiguration(Codegen::GQLClient::ClientName,
                                     [this](platform::graphql::HttpClientConfiguration& configuration) {
                                         configuration.BaseAddress = endpoint_;
                                         std::lock_guard lock(headersMutex_);
                                         for (const auto& header : headers_) configuration.DefaultRequestHeaders.push_back(header);
                                     });
    Codegen::GQLClientOptions options;
    options.HttpClientFactory = factory;
    // The backend's free-form "Object" scalar, passed through as JSON documents.
    options.Serializers = {platform::graphql::CreateJsonDocumentSerializer("Object")};
    options.Strategy = platform::graphql::ExecutionStrategy::NetworkOnly;
    services_ = Codegen::GQLClientServiceCollectionExtensions::AddGQLClient(std::move(options));
    gqlClient_ = services_->Client;

    SetHttpClientHeader(parseAppIdHeaderKey, applicationId);
}

ParseGraphQLManager::UserPtr ParseGraphQLManager::currentUser() const {
    std::lock_guard lock(userMutex_);
    return currentUser_;
}

size_t ParseGraphQLManager::SubscribeCurrentUser(std::function<void(const UserPtr&)> handler) {
    std::lock_guard lock(userMutex_);
    size_t id = nextSubscriber_++;
    subscribers_[id] = handler;
    handler(currentUser_);
    return id;
}

void ParseGraphQLManager::UnsubscribeCurrentUser(size_t id) {
    std::lock_guard lock(userMutex_);
    subscribers_.erase(id);
}

void ParseGraphQLManager::SetCurrentUser(UserPtr user) {
    std::lock_guard lock(userMutex_);
    currentUser_ = std::move(user);
    auto subscribers = subscribers_;
    for (auto& [id, handler] : subscribers) handler(currentUser_);
}

void ParseGraphQLManager::SetHttpClientHeader(const std::string& key, const std::optional<std::string>& value) {
    std::lock_guard lock(headersMutex_);
    std::erase_if(headers_, [&](const auto& header) { return header.first == key; });
    if (value) headers_.emplace_back(key, *value);
}

std::vector<std::pair<std::string, std::string>> ParseGraphQLManager::headers() const {
    std::lock_guard lock(headersMutex_);
    return headers_;
}

void ParseGraphQLManager::LoadCurrentUserDataFromStorage() {
    UserPtr loaded;
    try {
        std::string text = environment_.preferences->GetString(currentUserStorageKey);
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
            loaded = ParseCurrentUser::FromJson(nlohmann::json::parse(text));
            if (!loaded->sessionToken || loaded->sessionToken->empty()) {
                loaded->sessionToken = environment_.protectedStorage->Get(sessionTokenEntryName);
            }
            if (!loaded->sessionToken || loaded->sessionToken->empty()) {
                // Without a token every call would fail for good; the next call logs in again.
                Logger::LogError("The stored current user " + loaded->userId.value_or("") +
                                 " has no session token; it is dropped and the next call logs in again.");
                loaded.reset();
            }
        }
    } catch (const std::exception& error) {
        engine::LogError(std::string("Could not read the stored current user: ") + error.what());
        loaded.reset();
    }
    {
        std::lock_guard lock(userMutex_);
        currentUser_ = loaded;
    }
    SetHttpClientHeader(parseSessionTokenHeaderKey, loaded ? loaded->sessionToken : std::nullopt);
    Logger::Log("Loaded currentUser data from storage: " + (loaded ? loaded->ToStoredJson() : std::string()) + ".");
}

void ParseGraphQLManager::SaveCurrentUserDataToStorage(const UserPtr& user) {
    try {
        if (user) {
            std::string stored = user->ToStoredJson();
            environment_.preferences->SetString(currentUserStorageKey, stored);
            if (user->sessionToken) {
                environment_.protectedStorage->Put(sessionTokenEntryName, *user->sessionToken);
            } else {
                environment_.protectedStorage->Delete(sessionTokenEntryName);
            }
            SetHttpClientHeader(parseSessionTokenHeaderKey, user->sessionToken);
            Logger::Log("Saved currentUser data to storage: " + stored + ".");
        } else {
            environment_.preferences->DeleteKey(currentUserStorageKey);
            environment_.protectedStorage->Delete(sessionTokenEntryName);
            SetHttpClientHeader(parseSessionTokenHeaderKey, std::nullopt);
            Logger::Log("Removed currentUser data from storage.");
        }
    } catch (const std::exception& error) {
        // The header still follows the user even when storage failed.
        SetHttpClientHeader(parseSessionTokenHeaderKey, user ? user->sessionToken : std::nullopt);
        engine::LogError(std::string("Could not store the current user: ") + error.what());
    }
}

void ParseGraphQLManager::SetupBindings() {
    SubscribeCurrentUser([this](const UserPtr& user) { SaveCurrentUserDataToStorage(user); });
}

void ParseGraphQLManager::OnSessionTokenRejected(const std::string& token) {
    std::lock_guard lock(userMutex_);
    if (!currentUser_ || currentUser_->sessionToken != token) return;
    Logger::LogError("The backend refused the session of user " + currentUser_->userId.value_or("") +
                     "; the next call logs in again.");
    SetCurrentUser(nullptr);
}

std::shared_future<ParseGraphQLManager::UserPtr> ParseGraphQLManager::GetCurrentLoginAnonymously() {
    std::lock_guard lock(loginMutex_);
    if (loginAnonymouslyTaskRef_ &&
        loginAnonymouslyTaskRef_->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return *loginAnonymouslyTaskRef_;
    }
    loginAnonymouslyTaskRef_ = LogInAnonymously().share();
    return *loginAnonymouslyTaskRef_;
}

std::future<ParseGraphQLManager::UserPtr> ParseGraphQLManager::LogInAnonymously() {
    if (auto user = currentUser()) {
        Logger::Log("Already logged in.");
        std::promise<UserPtr> done;
        done.set_value(user);
        return done.get_future();
    }
    // The stored shared login keeps this callable alive; it lets go of the gateway once run.
    return Spawn([self = shared_from_this()]() mutable {
        auto keep = std::move(self);
        return keep->LogInAnonymouslyNow();
    });
}

ParseGraphQLManager::UserPtr ParseGraphQLManager::LogInAnonymouslyNow() {
    Logger::Log("Logging in anonymously ...");
    nlohmann::ordered_json authData = {{"anonymous", {{"id", NewUuid()}}}};
    auto document = std::make_shared<const platform::graphql::Json>(platform::graphql::Json::parse(authData.dump()));
    auto result = gqlClient_->LogInAnonymously()->ExecuteAsync(document, engine::CancellationToken()).get();
    ThrowOnErrors(result);
    if (!result.Data || !result.Data->LogInWith() || !result.Data->LogInWith()->Viewer()) {
        throw platform::graphql::ArgumentNullException("viewer");
    }
    const auto& viewer = result.Data->LogInWith()->Viewer();
    if (!viewer->User()) throw platform::graphql::ArgumentNullException("viewer");
    auto user = std::make_shared<ParseCurrentUser>(viewer->SessionToken(), viewer->User()->ObjectId(),
                                                   viewer->User()->Username(), std::nullopt);
    SetCurrentUser(user);
    SetHttpClientHeader(parseSessionTokenHeaderKey, viewer->SessionToken());
    if (environment_.createAccount) environment_.createAccount(*user->userId, false);
    return user;
}

std::future<std::shared_ptr<const Codegen::ILogOutResult>> ParseGraphQLManager::LogOut() {
    if (!currentUser()) {
        Logger::Log("Not logged in.");
        std::promise<std::shared_ptr<const Codegen::ILogOutResult>> done;
        done.set_value(nullptr);
        return done.get_future();
    }
    auto self = shared_from_this();
    return Spawn([self] {
        Logger::Log("Logging out ...");
        auto result = self->gqlClient_->LogOut()->ExecuteAsync(engine::CancellationToken()).get();
        ThrowOnErrors(result);
        if (!result.Data) throw platform::graphql::ArgumentNullException("output");
        self->SetCurrentUser(nullptr);
        return result.Data;
    });
}

std::future<std::shared_ptr<const Codegen::IUpdateUserResult>> ParseGraphQLManager::SaveCurrentUserDataToRemote() {
    auto user = currentUser();
    auto self = shared_from_this();
    return Spawn([self, user]() -> std::shared_ptr<const Codegen::IUpdateUserResult> {
        if (!user) return nullptr;
        auto result = self->gqlClient_->UpdateUser()->ExecuteAsync(user->userId, user->ToUpdateUserFieldsInput(),
                                                                  engine::CancellationToken()).get();
        ThrowOnErrors(result);
        std::string savedId;
        if (result.Data && result.Data->UpdateUser() && result.Data->UpdateUser()->User()) {
            savedId = result.Data->UpdateUser()->User()->ObjectId();
        }
        Logger::Log("Saved current user " + savedId + " to remote");
        return result.Data;
    });
}

std::future<bool> ParseGraphQLManager::UpdateCurrentUser(std::function<UserPtr(UserPtr)> updateDelegate,
                                                         bool shouldSaveToRemoteFirst) {
    auto current = currentUser();
    UserPtr updated = current ? updateDelegate(current->Clone()) : nullptr;
    if (!updated) {
        std::promise<bool> done;
        done.set_value(false);
        return done.get_future();
    }
    auto self = shared_from_this();
    if (!shouldSaveToRemoteFirst) {
        SetCurrentUser(updated);
        auto save = SaveCurrentUserDataToRemote();
        return Spawn([save = std::move(save)]() mutable {
            save.get();
            return true;
        });
    }
    return Spawn([self, updated] {
        auto result = self->gqlClient_->UpdateUser()->ExecuteAsync(updated->userId, updated->ToUpdateUserFieldsInput(),
                                                                  engine::CancellationToken()).get();
        ThrowOnErrors(result);
        Logger::Log("Saved user " + updated->userId.value_or("") + " to remote");
        std::lock_guard lock(self->userMutex_);
        if (self->currentUser_ && self->currentUser_->userId == updated->userId) {
            self->SetCurrentUser(updated);
            return true;
        }
        engine::LogError("Current user changed while saving to remote");
        return false;
    });
}

template <class T>
ParseGraphQLManager::ResultObservable<T> ParseGraphQLManager::AfterLogin(
    std::function<ResultObservable<T>(const UserPtr&)> start) {
    auto login = GetCurrentLoginAnonymously();
    using Observer = typename ResultObservable<T>::Observer;
    return ResultObservable<T>([login, start](std::shared_ptr<Observer> observer) {
        struct State {
            std::mutex mutex;
            bool disposed = false;
            platform::graphql::OperationSubscription inner;
        };
        auto state = std::make_shared<State>();
        platform::graphql::RunOnNewThread([login, start, observer, state] {
            UserPtr user;
            try {
                user = login.get();
            } catch (...) {
                if (observer->OnError) observer->OnError(currentUserNotExistException());
                return;
            }
            std::lock_guard lock(state->mutex);
            if (state->disposed) return;
            try {
                state->inner = start(user).Subscribe(observer->OnNext, observer->OnError, observer->OnCompleted);
            } catch (...) {
                if (observer->OnError) observer->OnError(std::current_exception());
            }
        });
        return platform::graphql::OperationSubscription([state] {
            platform::graphql::OperationSubscription inner;
            {
                std::lock_guard lock(state->mutex);
                state->disposed = true;
                inner = state->inner;
            }
            inner.Dispose();
        });
    });
}

namespace {

std::shared_ptr<Codegen::CreateGameSessionFieldsInput> SessionInput(const std::string& userId, const std::string& localId,
                                                                    const std::string& gameId,
                                                                    const platform::graphql::DateTimeOffset& startAt,
                                                                    const platform::graphql::DateTimeOffset& endAt,
                                                                    bool hasVideo) {
    auto createdBy = std::make_shared<Codegen::UserPointerInput>();
    createdBy->SetLink(userId);
    auto input = std::make_shared<Codegen::CreateGameSessionFieldsInput>();
    input->SetCreatedBy(createdBy);
    input->SetGameId(gameId);
    input->SetLocalId(localId);
    input->SetStartAt(startAt);
    input->SetEndAt(endAt);
    input->SetHasVideo(hasVideo);
    return input;
}

}  // namespace

ParseGraphQLManager::ResultObservable<Codegen::ICreateGameSessionResult> ParseGraphQLManager::CreateSession(
    std::string localId, std::string gameId, platform::graphql::DateTimeOffset startAt,
    platform::graphql::DateTimeOffset endAt, bool hasVideo, float score) {
    auto client = gqlClient_;
    return AfterLogin<Codegen::ICreateGameSessionResult>([=](const UserPtr& user) {
        auto input = SessionInput(user->userId.value_or(""), localId, gameId, startAt, endAt, hasVideo);
        input->SetScore(static_cast<double>(score));
        return client->CreateGameSession()->Watch(input);
    });
}

ParseGraphQLManager::ResultObservable<Codegen::ICreateGameSessionResult> ParseGraphQLManager::CreateBattleSession(
    std::string localId, std::string gameId, platform::graphql::DateTimeOffset startAt,
    platform::graphql::DateTimeOffset endAt, bool hasVideo, float leftPlayerScore, float rightPlayerScore) {
    auto client = gqlClient_;
    return AfterLogin<Codegen::ICreateGameSessionResult>([=](const UserPtr& user) {
        auto input = SessionInput(user->userId.value_or(""), localId, gameId, startAt, endAt, hasVideo);
        input->SetBattleLeftScore(static_cast<double>(leftPlayerScore));
        input->SetBattleRightScore(static_cast<double>(rightPlayerScore));
        return client->CreateGameSession()->Watch(input);
    });
}

ParseGraphQLManager::ResultObservable<Codegen::IGetUserBestScoreAndSessionsCountResult>
ParseGraphQLManager::GetUserBestScoreAndSessionsCount(std::string gameId) {
    auto client = gqlClient_;
    return AfterLogin<Codegen::IGetUserBestScoreAndSessionsCountResult>([=](const UserPtr& user) {
        return client->GetUserBestScoreAndSessionsCount()->Watch(user->userId, gameId);
    });
}

ParseGraphQLManager::ResultObservable<Codegen::IGetUserBestAndRecentSessionsResult>
ParseGraphQLManager::GetUserBestScoreAndSessionsCount(std::string userId, std::string gameId) {
    return gqlClient_->GetUserBestAndRecentSessions()->Watch(userId, gameId);
}

ParseGraphQLManager::ResultObservable<Codegen::IGetUserBestAndRecentSessionsResult>
ParseGraphQLManager::GetUserBestAndRecentSessions(std::string gameId) {
    auto client = gqlClient_;
    return AfterLogin<Codegen::IGetUserBestAndRecentSessionsResult>([=](const UserPtr& user) {
        return client->GetUserBestAndRecentSessions()->Watch(user->userId, gameId);
    });
}

ParseGraphQLManager::ResultObservable<Codegen::IGetBestGameSessionsResult> ParseGraphQLManager::GetBestGameSessions(
    std::string gameId, platform::graphql::DateTimeOffset since, platform::graphql::DateTimeOffset until, int32_t limit) {
    auto client = gqlClient_;
    return AfterLogin<Codegen::IGetBestGameSessionsResult>(
        [=](const UserPtr&) { return client->GetBestGameSessions()->Watch(gameId, since, until, limit); });
}

ParseGraphQLManager::ResultObservable<Codegen::IGetUserGameSessionsByGameIdsResult>
ParseGraphQLManager::GetUserGameSessionsByGameIds(std::string userId, std::vector<std::string> gameIds, int32_t limit) {
    auto client = gqlClient_;
    std::vector<std::optional<std::string>> ids(gameIds.begin(), gameIds.end());
    return AfterLogin<Codegen::IGetUserGameSessionsByGameIdsResult>(
        [=](const UserPtr&) { return client->GetUserGameSessionsByGameIds()->Watch(userId, ids, limit); });
}

ParseGraphQLManager::ResultObservable<Codegen::IGetGameSessionByLocalIdResult> ParseGraphQLManager::GetGameSessionByLocalId(
    std::string localId) {
    return gqlClient_->GetGameSessionByLocalId()->Watch(localId);
}

ParseGraphQLManager::ResultObservable<Codegen::IDeleteGameSessionVideoResult> ParseGraphQLManager::DeleteGameSessionVideo(
    std::string sessionObjectId) {
    return gqlClient_->DeleteGameSessionVideo()->Watch(sessionObjectId);
}

void ParseGraphQLManager::ThrowGraphQLErrorsIfNeeded(const std::optional<std::vector<std::string>>& errors) {
    if (!errors || errors->empty()) return;
    for (const auto& message : *errors) Logger::LogError("Got GraphQLError: " + message);
    throw std::runtime_error(errors->front());
}

CreateFileGQL::Response ParseGraphQLManager::UploadFile(const std::filesystem::path& path,
                                                        const std::optional<std::string>& remoteFilename,
                                                        const engine::CancellationToken& cancellationToken) {
    Logger::Log("Uploading file: " + path.string());
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Could not open the file " + path.string() + ".");
    GraphQLCreateFileRequest request;
    request.file = &file;
    request.filename = remoteFilename ? *remoteFilename : path.filename().string();

    if (!currentUser()) GetCurrentLoginAnonymously().get();
    platform::graphql::HttpClientConfiguration configuration;
    configuration.BaseAddress = endpoint_;
    configuration.DefaultRequestHeaders = headers();
    platform::graphql::HttpPostResult reply = request.Send(configuration, cancellationToken);
    file.close();
    if (!reply.Error.empty()) throw std::runtime_error(reply.Error);
    if (IsInvalidSessionReply(reply)) {
        if (auto token = HeaderValue(configuration.DefaultRequestHeaders, parseSessionTokenHeaderKey)) {
            OnSessionTokenRejected(*token);
        }
    }
    if (reply.StatusCode < 200 || reply.StatusCode >= 300) {
        throw std::runtime_error("Response status code does not indicate success: " + std::to_string(reply.StatusCode) + ".");
    }
    auto body = nlohmann::json::parse(reply.Body, nullptr, false);
    if (!body.is_object()) throw std::runtime_error("The upload reply is not a JSON object.");
    if (auto errors = body.find("errors"); errors != body.end() && errors->is_array()) {
        std::vector<std::string> messages;
        for (const auto& error : *errors) {
            const auto message = error.is_object() ? error.find("message") : error.end();
            messages.push_back(error.is_object() && message != error.end() && message->is_string() ? message->get<std::string>() : "");
        }
        ThrowGraphQLErrorsIfNeeded(messages);
    }
    CreateFileGQL::Response response;
    const auto data = body.find("data");
    if (data != body.end() && data->is_object()) {
        const auto createFile = data->find("createFile");
        if (createFile != data->end() && createFile->is_object()) {
            response.createFile.emplace();
            const auto info = createFile->find("fileInfo");
            if (info != createFile->end() && info->is_object() && info->value("name", nlohmann::json()).is_string() &&
                info->value("url", nlohmann::json()).is_string()) {
                response.createFile->fileInfo = CreateFileGQL::FileInfoSelection{(*info)["name"], (*info)["url"]};
            }
        }
    }
    if (!response.createFile || !response.createFile->fileInfo) throw std::runtime_error("The upload reply holds no file information.");
    Logger::Log("Uploaded file: " + response.createFile->fileInfo->url);
    return response;
}
