/*
 * Keeps the process's link to the GraphQL backend: who the current user is, which headers go out,
 * and how typed operations, uploads and cloud functions become tasks or observables. A start-up
 * builds the manager, loads the stored user, then binds the saving handler, in that order. From
 * there SetCurrentUser is the main path for a change of user: it swaps the record and calls the
 * subscribers, and the saving handler among them updates the storage and the session header. Both
 * HTTP clients report a refused session token to OnSessionTokenRejected, which clears the user.
 * Calls made through AfterLogin first wait for an anonymous login, which callers share while it is
 * pending.
 */
#include "backend/gateway/ParseGraphQLManager.h"

#include "backend/gateway/GetSessionVideoUrlGQL.h"
#include "backend/gateway/GetUserRandomSessionsGQL.h"
#include "backend/gateway/GraphQLCreateFileRequest.h"
#include "backend/gateway/HttpTransport.h"
#include "backend/gateway/JsonMembers.h"
#include "backend/operations/generated/UserPointerInput.h"
#include "engine/async/Awaitables.h"
#include "engine/async/WorkerPool.h"
#include "engine/base/Log.h"
#include "foundation/config/GlobalConfig.h"
#include "foundation/logging/Logger.h"
#include "platform/graphql/Exceptions.h"
#include "platform/graphql/GraphQLClientException.h"
#include "platform/graphql/StandardSerializers.h"

#include <fmt/format.h>

#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

// Guards gInstance, gInstanceReady and gEnvironment. It is held for short reads and writes, not
// while a manager is built or loaded. A start-up takes InitMutex first and this one second; taking
// them the other way round could deadlock.
std::mutex gInstanceMutex;
// May be set while gInstanceReady is still false: a start-up publishes the manager early so that
// its own thread can reach it.
std::shared_ptr<ParseGraphQLManager> gInstance;
// Set once the instance has loaded the stored user and bound its storage: before that, other
// threads wait in instance() instead of seeing no user and logging in anew.
bool gInstanceReady = false;

// Held through a whole start-up; recursive for the start-up's own reads of the instance.
std::recursive_mutex& InitMutex() {
    // Built on the first call, which the language makes thread safe.
    static std::recursive_mutex mutex;
    return mutex;
}
// Copied into each manager that Initialize builds, so a later change has no effect on a manager
// that exists already.
ParseGraphQLManager::Environment gEnvironment;

// Makes a random (version 4) UUID from two 64-bit draws, overwriting the bits that the format
// fixes.
std::string NewUuid() {
    static std::mutex mutex;
    // Seeded once per process. The generator changes its state with each draw, so the mutex must
    // cover both draws.
    static std::mt19937_64 random{std::random_device{}()};
    uint64_t high, low;
    {
        std::lock_guard lock(mutex);
        high = random();
        low = random();
    }
    // Sets the version digit to 4: low bits 0xABCD become 0x0BCD after the mask and 0x4BCD after
    // the or. The next line forces the top two bits of the other half to binary 10, so a leading
    // hex digit F becomes B.
    high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    // The upper half supplies the groups of 8, 4 and 4 digits, the lower half those of 4 and 12.
    // The zero padding keeps the text at 36 characters even when a group starts with zeros.
    return fmt::format("{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", high >> 32, (high >> 16) & 0xFFFF, high & 0xFFFF,
                       low >> 48, low & 0xFFFFFFFFFFFFull);
}

// The backend answers a session token it does not know with HTTP 400 and code 209.
bool IsInvalidSessionReply(const platform::graphql::HttpPostResult& reply) {
    // The status is tested first so that the body of other replies is not parsed a second time
    // just for this check.
    if (reply.StatusCode != 400) return false;
    auto body = JsonMembers::Parse(reply.Body);
    // The type tests come before the reads because the JSON library throws when a value has
    // another type. A code sent as the text "209" does not count.
    return body.is_object() && body.contains("code") && body["code"].is_number_integer() && body["code"].get<int>() == 209;
}

// Gives the first header whose name matches exactly, including case, so the key must be spelled as
// it was when the header was set.
std::optional<std::string> HeaderValue(const std::vector<std::pair<std::string, std::string>>& headers,
                                       const std::string& key) {
    for (const auto& [name, value] : headers) {
        if (name == key) return value;
    }
    return std::nullopt;
}

// An error that carries an exception is rethrown as that exception, so callers can catch its own
// type; the first such one wins even if plain errors stand before it. Only when none carries one
// are all errors wrapped together.
template <class T>
void ThrowOnErrors(const platform::graphql::OperationResult<T>& result) {
    if (!result.HasErrors()) return;
    for (const auto& error : *result.Errors) {
        if (error.Exception) std::rethrow_exception(error.Exception);
    }
    throw platform::graphql::GraphQLClientException(*result.Errors);
}

// The first result of a watched operation, as a task completed where the result arrives.
template <class T>
engine::Task<platform::graphql::OperationResult<T>> FirstResult(
    const platform::graphql::Observable<platform::graphql::OperationResult<T>>& observable) {
    // The source is copied into the three handlers, and whichever is called first decides how the
    // task ends.
    engine::CompletionSource<platform::graphql::OperationResult<T>> source;
    auto task = source.GetTask();
    observable.Subscribe([source](const platform::graphql::OperationResult<T>& result) mutable { source.SetResult(result); },
                         [source](std::exception_ptr error) mutable { source.SetException(error); },
                         [source]() mutable {
                             // Without this, an operation that completes with no result would
                             // leave its awaiting coroutine suspended for good. If completion
                             // follows a delivered result, this handler is called too, so the code
                             // relies on the source keeping its first outcome.
                             source.SetException(std::make_exception_ptr(std::runtime_error("The operation ended without a result.")));
                         });
    return task;
}

// The typed client's executions run on the engine's worker pool (a thread of their own when no
// pool runs, as before the engine starts).
void RunOnWorker(std::function<void()> work) {
    if (auto* pool = engine::WorkerPool::Current()) {
        pool->Post(std::move(work));
    } else {
        // A detached thread is not joined by anyone, so the work must own or share whatever it
        // uses.
        std::thread(std::move(work)).detach();
    }
}

}  // namespace

// Makes the typed client's HTTP clients: each with the endpoint and the headers of the moment,
// bounded by the request timeout, and watching its reply for a refused session token.
class ParseGraphQLManager::SessionCheckingFactory : public platform::graphql::IHttpClientFactory {
public:
    // Holds a snapshot of the address and headers taken when it was created. A later header change
    // reaches only clients created after it, so the token found here is the one that was really
    // sent.
    class Client : public platform::graphql::IHttpClient {
    public:
        Client(platform::graphql::HttpClientConfiguration configuration, std::chrono::milliseconds timeout,
               std::weak_ptr<ParseGraphQLManager> owner)
            : configuration_(std::move(configuration)), timeout_(timeout), owner_(std::move(owner)) {}
        platform::graphql::HttpPostResult PostJson(const std::string& body,
                                                   const engine::CancellationToken& cancellationToken) override {
            HttpRequestMessage message;
            message.url = configuration_.BaseAddress;
            message.headers = configuration_.DefaultRequestHeaders;
            message.jsonBody = body;
            platform::graphql::HttpPostResult reply;
            try {
                reply = HttpTransport::Send(message, cancellationToken, timeout_);
            } catch (const engine::OperationCanceledException&) {
                // A cancellation becomes a reply with an error text instead of an exception. Other
                // exceptions from the transport pass through to the caller.
                reply.Error = "The request was cancelled.";
            }
            if (IsInvalidSessionReply(reply)) {
                // The token is read from the headers of this request, not from the manager, whose
                // user may have changed while the request was running.
                auto token = HeaderValue(configuration_.DefaultRequestHeaders, parseSessionTokenHeaderKey);
                // The request may outlast the manager. Locking the weak pointer keeps the manager
                // alive for the length of the call, or skips the report if it is gone.
                if (auto owner = owner_.lock(); owner && token) owner->OnSessionTokenRejected(*token);
            }
            return reply;
        }
        const platform::graphql::HttpClientConfiguration& Configuration() const override { return configuration_; }

    private:
        platform::graphql::HttpClientConfiguration configuration_;
        std::chrono::milliseconds timeout_;
        std::weak_ptr<ParseGraphQLManager> owner_;
    };

    explicit SessionCheckingFactory(ParseGraphQLManager* owner) : owner_(owner) {}

    std::shared_ptr<platform::graphql::IHttpClient> CreateClient(const std::string& name) override {
        platform::graphql::HttpClientConfiguration configuration;
        // Another client name gets a client with a default configuration: no address and no
        // headers from the manager.
        if (name == Codegen::GQLClient::ClientName) {
            // A header the map holds is added in the map's order.
            configuration.BaseAddress = owner_->endpoint_;
            configuration.DefaultRequestHeaders = owner_->headers();
        }
        // The weak pointer is taken here and not in the constructor, because it is still empty
        // while the manager is being constructed.
        return std::make_shared<Client>(std::move(configuration), owner_->environment_.requestTimeout,
                                        owner_->weak_from_this());
    }

private:
    // A plain pointer, since the factory is made inside the manager's constructor. CreateClient
    // reads through it, so the manager must be alive whenever a client is created.
    ParseGraphQLManager* owner_;
};

// Call this before the first use of instance(); a manager already running keeps the environment it
// was built with until Reinitalize replaces it.
void ParseGraphQLManager::SetEnvironment(Environment environment) {
    std::lock_guard lock(gInstanceMutex);
    gEnvironment = std::move(environment);
}

// Each call hands out the same exception object, so a handler can recognise this failure by
// comparing exception pointers.
std::exception_ptr ParseGraphQLManager::currentUserNotExistException() {
    static const std::exception_ptr error = std::make_exception_ptr(std::runtime_error("Current user not exist"));
    return error;
}

std::shared_ptr<ParseGraphQLManager> ParseGraphQLManager::instance() {
    {
        std::lock_guard lock(gInstanceMutex);
        // The common path. Being ready is required as well, because an instance whose start-up is
        // still running has not settled who its user is.
        if (gInstance && gInstanceReady) return gInstance;
    }
    // Waits for a start-up running on another thread; during this thread's own start-up (a log
    // line asking for the user) it answers the instance being made. A re-initialisation on another
    // thread may drop the instance between the start-up and the read: then it starts up again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Returns at once if an instance exists, otherwise builds one. It must be called without
        // gInstanceMutex held, as it locks that mutex itself.
        Initialize(std::nullopt);
        std::lock_guard lock(gInstanceMutex);
        // Readiness is not asked for here: when this thread is itself inside the start-up the flag
        // is still false, and waiting for it would never end.
        if (gInstance) return gInstance;
    }
    throw std::runtime_error("Failed to initialize ParseGraphQLManager.");
}

// Does nothing when an instance exists, even if another endpoint is given; changing the endpoint
// takes Reinitalize. If the constructor throws, gInstance stays empty and a later call can try
// again.
void ParseGraphQLManager::Initialize(std::optional<std::string> optionalEndpoint) {
    std::lock_guard initLock(InitMutex());
    Environment environment;
    {
        std::lock_guard lock(gInstanceMutex);
        if (gInstance) return;
        environment = gEnvironment;
    }
    auto manager = std::make_shared<ParseGraphQLManager>(std::move(optionalEndpoint), std::move(environment));
    {
        std::lock_guard lock(gInstanceMutex);
        // Published before loading because the loading writes log lines, and those may ask for the
        // instance on this same thread. Other threads are held back by the flag below.
        gInstance = manager;
        gInstanceReady = false;
    }
    // Loading must come before binding. SetupBindings saves the current user at once, so with the
    // order reversed it would see no user and delete the stored one before it was read.
    manager->LoadCurrentUserDataFromStorage();
    manager->SetupBindings();
    {
        std::lock_guard lock(gInstanceMutex);
        gInstanceReady = true;
    }
    Logger::Log("Initialized ParseGraphQLManager");
}

// Holds the start-up mutex across both the drop and the rebuild, so no other thread's start-up can
// slip in between; Initialize then locks it a second time on this thread. Code that still holds
// the old manager keeps it alive, and handlers subscribed there are not carried over.
void ParseGraphQLManager::Reinitalize(std::optional<std::string> optionalEndpoint) {
    std::lock_guard initLock(InitMutex());
    {
        std::lock_guard lock(gInstanceMutex);
        gInstance.reset();
        gInstanceReady = false;
    }
    Initialize(std::move(optionalEndpoint));
}

// Builds a separate manager that is not published as the shared instance. It needs the same order
// of loading before binding as Initialize.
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

    GraphQLHttpClientOptions clientOptions;
    clientOptions.EndPoint = endpoint_;
    clientOptions.RequestTimeout = environment_.requestTimeout;
    clientOptions.UploadTimeout = environment_.uploadTimeout;
    client_ = std::make_shared<GraphQLHttpClient>(std::move(clientOptions));
    // Captures this directly, since no weak pointer can be had inside the constructor. The
    // observer must therefore not run after the manager is gone; the coroutines below that send
    // through this client hold a shared pointer to the manager while they wait.
    client_->SetReplyObserver([this](const platform::graphql::HttpPostResult& reply, const GraphQLHttpClient::Headers& sent) {
        if (!IsInvalidSessionReply(reply)) return;
        // Again the token that was sent, not the current one, for the same reason as in the typed
        // client.
        if (auto token = HeaderValue(sent, parseSessionTokenHeaderKey)) OnSessionTokenRejected(*token);
    });

    Codegen::GQLClientOptions options;
    options.HttpClientFactory = std::make_shared<SessionCheckingFactory>(this);
    // The backend's free-form "Object" scalar, passed through as JSON documents.
    options.Serializers = {platform::graphql::CreateJsonDocumentSerializer("Object")};
    options.Strategy = platform::graphql::ExecutionStrategy::NetworkOnly;
    options.Runner = &RunOnWorker;
    services_ = Codegen::GQLClientServiceCollectionExtensions::AddGQLClient(std::move(options));
    gqlClient_ = services_->Client;

    // Comes after client_ is created, because setting a header also passes it on to that client.
    SetHttpClientHeader(parseAppIdHeaderKey, applicationId);
}

// Returns a shared pointer, not a copy of the record. Treat the record as read-only: other threads
// may hold the same one, and changes go through UpdateCurrentUser, which works on a clone.
ParseGraphQLManager::UserPtr ParseGraphQLManager::currentUser() const {
    std::lock_guard lock(userMutex_);
    return currentUser_;
}

// The handler is called once with the present user, possibly null, before this returns.
// Registration and first call happen under one lock, so no change of user can fall between them
// and be missed.
size_t ParseGraphQLManager::SubscribeCurrentUser(std::function<void(const UserPtr&)> handler) {
    std::lock_guard lock(userMutex_);
    size_t id = nextSubscriber_++;
    subscribers_[id] = handler;
    handler(currentUser_);
    return id;
}

// An unknown id is ignored. Because notifications run under the same lock, a call from another
// thread waits until the round in progress has ended.
void ParseGraphQLManager::UnsubscribeCurrentUser(size_t id) {
    std::lock_guard lock(userMutex_);
    subscribers_.erase(id);
}

// Handlers run on the calling thread while userMutex_ is held, so they should be short and must
// not wait for another thread that needs the user. Some callers hold the mutex already, which
// requires it to be recursive. Loading and impersonation write currentUser_ directly and so reach
// no handler.
void ParseGraphQLManager::SetCurrentUser(UserPtr user) {
    std::lock_guard lock(userMutex_);
    currentUser_ = std::move(user);
    // The loop runs over a copy so that a handler may subscribe or unsubscribe without breaking
    // the iteration. A handler removed during a round is still called in that round.
    auto subscribers = subscribers_;
    for (auto& [id, handler] : subscribers) handler(currentUser_);
}

// Replaces the header, or removes it when the value is none. A replaced header moves to the end of
// the list. The saving handler calls this with userMutex_ held, so code holding headersMutex_ must
// not go on to lock userMutex_.
void ParseGraphQLManager::SetHttpClientHeader(const std::string& key, const std::optional<std::string>& value) {
    std::lock_guard lock(headersMutex_);
    std::erase_if(headers_, [&](const auto& header) { return header.first == key; });
    if (value) headers_.emplace_back(key, *value);
    // Passed on under the same lock, so that two threads setting one header cannot leave the typed
    // client and this client with different values.
    client_->SetDefaultRequestHeader(key, value);
}

std::vector<std::pair<std::string, std::string>> ParseGraphQLManager::headers() const {
    std::lock_guard lock(headersMutex_);
    return headers_;
}

// Restores the user from two places: the record from the preferences and the token from protected
// storage. Whatever goes wrong, it ends with either a user that has a token or no user at all.
void ParseGraphQLManager::LoadCurrentUserDataFromStorage() {
    UserPtr loaded;
    try {
        std::string text = environment_.preferences->GetString(currentUserStorageKey);
        // An entry that is absent, empty or only white space means that no user is stored; it is
        // not an error, unlike text that fails to parse.
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
            loaded = ParseCurrentUser::FromJson(nlohmann::json::parse(text));
            if (!loaded->sessionToken || loaded->sessionToken->empty()) {
                // The usual source of the token, because the stored form of the record leaves it
                // out. A token found in the text itself takes precedence.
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
        // Broken JSON or a member of the wrong type ends here and is treated as having no user, so
        // a damaged entry does not stop the start-up.
        engine::LogError(std::string("Could not read the stored current user: ") + error.what());
        loaded.reset();
    }
    {
        std::lock_guard lock(userMutex_);
        // Written directly and not through SetCurrentUser: the value comes from storage, so there
        // is nothing to save or announce yet.
        currentUser_ = loaded;
    }
    // With no user this removes the header, so that requests go out without a session.
    SetHttpClientHeader(parseSessionTokenHeaderKey, loaded ? loaded->sessionToken : std::nullopt);
    Logger::Log("Loaded currentUser data from storage: " + (loaded ? loaded->ToStoredJson() : std::string()) + ".");
}

// Brings the preferences, the protected token and the request header into line with the given
// user; null clears all three. As a subscriber it runs inside SetCurrentUser, so they are updated
// before that call returns.
void ParseGraphQLManager::SaveCurrentUserDataToStorage(const UserPtr& user) {
    try {
        if (user) {
            std::string stored = user->ToStoredJson();
            environment_.preferences->SetString(currentUserStorageKey, stored);
            if (user->sessionToken) {
                environment_.protectedStorage->Put(sessionTokenEntryName, *user->sessionToken);
            } else {
                // Removes the token of an earlier user. If it stayed, the next load would pair it
                // with this user's record.
                environment_.protectedStorage->Delete(sessionTokenEntryName);
            }
            SetHttpClientHeader(parseSessionTokenHeaderKey, user->sessionToken);
            // Logs the stored form because it leaves the session token out.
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

// Subscribing saves at once. A loaded user is written back, which also moves a token found in its
// text to protected storage, and if loading ended with no user the stored entries are deleted. The
// handler captures a plain this because the manager itself holds it; a shared pointer would keep
// the manager alive for ever.
void ParseGraphQLManager::SetupBindings() {
    SubscribeCurrentUser([this](const UserPtr& user) { SaveCurrentUserDataToStorage(user); });
}

void ParseGraphQLManager::OnSessionTokenRejected(const std::string& token) {
    // Held over both the comparison and the clearing, so that a login on another thread cannot put
    // in a new user between the two and have it removed.
    std::lock_guard lock(userMutex_);
    // Only the user who owns the refused token is cleared. If a request went out with token A and
    // the user has since logged in with token B, the late refusal of A changes nothing. When
    // several requests are refused for one token, the first clears the user and the rest return
    // here.
    if (!currentUser_ || currentUser_->sessionToken != token) return;
    Logger::LogError("The backend refused the session of user " + currentUser_->userId.value_or("") +
                     "; the next call logs in again.");
    SetCurrentUser(nullptr);
}

// Lets callers share one login: three calls made while a login is pending get the same task, and
// the backend sees a single login. A finished task is not reused, so a user cleared since then
// leads to a new login.
engine::Task<ParseGraphQLManager::UserPtr> ParseGraphQLManager::GetCurrentLoginAnonymously() {
    std::lock_guard lock(loginMutex_);
    if (loginAnonymouslyTaskRef_.IsPending()) return loginAnonymouslyTaskRef_;
    loginAnonymouslyTaskRef_ = LogInAnonymously();
    return loginAnonymouslyTaskRef_;
}

// Checks the user at the time of the call and answers with a completed task if there is one.
engine::Task<ParseGraphQLManager::UserPtr> ParseGraphQLManager::LogInAnonymously() {
    if (auto user = currentUser()) {
        Logger::Log("Already logged in.");
        return engine::Task<UserPtr>::FromResult(user);
    }
    // The coroutine takes the manager as a shared pointer so that it stays alive while the login
    // waits for its reply. This needs a manager that is owned by a shared pointer.
    return LogInAnonymouslyNow(shared_from_this());
}

engine::Task<ParseGraphQLManager::UserPtr> ParseGraphQLManager::LogInAnonymouslyNow(std::shared_ptr<ParseGraphQLManager> self) {
    Logger::Log("Logging in anonymously ...");
    // The id is new for each login and is not kept, so a later login cannot present the same
    // identity again. The document has the form {"anonymous": {"id": "..."}}.
    nlohmann::ordered_json authData = {{"anonymous", {{"id", NewUuid()}}}};
    auto document = std::make_shared<const platform::graphql::Json>(platform::graphql::Json::parse(authData.dump()));
    auto result = co_await FirstResult(self->gqlClient_->LogInAnonymously()->Watch(document));
    ThrowOnErrors(result);
    // Each level of the reply may be missing, so each is tested before the lines below read
    // through it.
    if (!result.Data || !result.Data->LogInWith() || !result.Data->LogInWith()->Viewer() ||
        !result.Data->LogInWith()->Viewer()->User()) {
        throw platform::graphql::ArgumentNullException("viewer");
    }
    const auto viewer = result.Data->LogInWith()->Viewer();
    // From here on the code runs on the main thread, and so do the handlers that SetCurrentUser
    // calls.
    co_await engine::SwitchToMainThread();
    auto user = std::make_shared<ParseCurrentUser>(viewer->SessionToken(), viewer->User()->ObjectId(),
                                                   viewer->User()->Username(), std::nullopt);
    self->SetCurrentUser(user);
    // The saving handler has normally set this header already; repeating it ties the header to the
    // login even if that handler is not bound.
    self->SetHttpClientHeader(parseSessionTokenHeaderKey, viewer->SessionToken());
    // Runs after the user is in place, so the callback can already read it from the manager.
    if (self->environment_.createAccount) self->environment_.createAccount(*user->userId, false);
    co_return user;
}

// With nobody logged in this is not a failure: the task completes with null and no request is
// sent.
engine::Task<std::shared_ptr<const Codegen::ILogOutResult>> ParseGraphQLManager::LogOut() {
    if (!currentUser()) {
        Logger::Log("Not logged in.");
        return engine::Task<std::shared_ptr<const Codegen::ILogOutResult>>::FromResult(nullptr);
    }
    return LogOutNow(shared_from_this());
}

engine::Task<std::shared_ptr<const Codegen::ILogOutResult>> ParseGraphQLManager::LogOutNow(
    std::shared_ptr<ParseGraphQLManager> self) {
    Logger::Log("Logging out ...");
    auto result = co_await FirstResult(self->gqlClient_->LogOut()->Watch());
    // An error leaves here with the user untouched, so after a failed log-out the user is still
    // logged in locally.
    ThrowOnErrors(result);
    if (!result.Data) throw platform::graphql::ArgumentNullException("output");
    co_await engine::SwitchToMainThread();
    // Done only after the reply, because the request itself needs the session header. Through the
    // saving handler this also deletes the stored record, the token and the header.
    self->SetCurrentUser(nullptr);
    co_return result.Data;
}

// Saves the record that is current at the time of the call; if the user is replaced while the
// request runs, the request keeps the old record. Without a user it completes with null.
engine::Task<std::shared_ptr<const Codegen::IUpdateUserResult>> ParseGraphQLManager::SaveCurrentUserDataToRemote() {
    auto user = currentUser();
    if (!user) return engine::Task<std::shared_ptr<const Codegen::IUpdateUserResult>>::FromResult(nullptr);
    return SaveToRemote(shared_from_this(), std::move(user));
}

engine::Task<std::shared_ptr<const Codegen::IUpdateUserResult>> ParseGraphQLManager::SaveToRemote(
    std::shared_ptr<ParseGraphQLManager> self, UserPtr user) {
    auto result = co_await FirstResult(self->gqlClient_->UpdateUser()->Watch(user->userId, user->ToUpdateUserFieldsInput()));
    // The switch comes before the error check, so errors reported in the result are also thrown on
    // the main thread. An exception from the await above has left before that.
    co_await engine::SwitchToMainThread();
    ThrowOnErrors(result);
    // Used only for the log line: a reply without a user leaves it empty and is not treated as a
    // failure.
    std::string savedId;
    if (result.Data && result.Data->UpdateUser() && result.Data->UpdateUser()->User()) {
        savedId = result.Data->UpdateUser()->User()->ObjectId();
    }
    Logger::Log("Saved current user " + savedId + " to remote");
    co_return result.Data;
}

// The delegate runs before this returns, on the caller's thread and without the user lock. It gets
// a clone, so holders of the present record do not see a half-made change. Returning null abandons
// the update, and the task then gives false, as it does when there is no user.
engine::Task<bool> ParseGraphQLManager::UpdateCurrentUser(std::function<UserPtr(UserPtr)> updateDelegate,
                                                          bool shouldSaveToRemoteFirst) {
    auto current = currentUser();
    UserPtr updated = current ? updateDelegate(current->Clone()) : nullptr;
    if (!updated) return engine::Task<bool>::FromResult(false);
    // Local first shows the change at once and keeps it even if the backend save fails. Remote
    // first changes the local user only after the backend has accepted the update.
    if (!shouldSaveToRemoteFirst) return UpdateLocalFirst(shared_from_this(), std::move(updated));
    return UpdateRemoteFirst(shared_from_this(), std::move(updated));
}

UserEloRatingManager::UserAccess ParseGraphQLManager::EloRatingAccess() {
    // Weak, so that whoever holds these functions does not keep the manager alive. Once it is gone
    // the reader gives none and the writer gives false.
    std::weak_ptr<ParseGraphQLManager> weak = weak_from_this();
    UserEloRatingManager::UserAccess access;
    access.currentRecord = [weak]() -> std::optional<EloRatingRecord> {
        auto self = weak.lock();
        UserPtr user = self ? self->currentUser() : nullptr;
        return user ? user->eloRatingRecordForGlimmerbat : std::nullopt;
    };
    access.updateRecord = [weak](const EloRatingRecord& record) {
        auto self = weak.lock();
        if (!self) return false;
        bool updated = false;
        // Capturing updated by reference works only because UpdateCurrentUser calls the delegate
        // before it returns. The flag says that the record was put into the local user, not that
        // the backend has it.
        engine::Task<bool> update = self->UpdateCurrentUser(
            [&updated, record](UserPtr user) {
                user->eloRatingRecordForGlimmerbat = record;
                updated = true;
                return user;
            },
            false);
        // Nobody awaits the save to the backend, so its outcome does not reach the caller.
        update.Forget("UserEloRatingManager.SetPlayerGameResult");
        return updated;
    };
    return access;
}

engine::Task<bool> ParseGraphQLManager::UpdateLocalFirst(std::shared_ptr<ParseGraphQLManager> self, UserPtr updated) {
    self->SetCurrentUser(std::move(updated));
    // Sends whatever user is current by now. If this fails the task fails too, but the local
    // change above stays.
    co_await self->SaveCurrentUserDataToRemote();
    co_return true;
}

engine::Task<bool> ParseGraphQLManager::UpdateRemoteFirst(std::shared_ptr<ParseGraphQLManager> self, UserPtr updated) {
    auto result =
        co_await FirstResult(self->gqlClient_->UpdateUser()->Watch(updated->userId, updated->ToUpdateUserFieldsInput()));
    co_await engine::SwitchToMainThread();
    ThrowOnErrors(result);
    Logger::Log("Saved user " + updated->userId.value_or("") + " to remote");
    // Makes the comparison and the replacement one step. It is taken after the last await, so the
    // lock is not held across a suspension, where the coroutine could resume on another thread.
    std::lock_guard lock(self->userMutex_);
    // The user may have changed during the request. If u1 was being saved and u2 has logged in
    // since, u1's record must not replace u2: the result is false, although the backend has
    // accepted u1's update.
    if (self->currentUser_ && self->currentUser_->userId == updated->userId) {
        self->SetCurrentUser(updated);
        co_return true;
    }
    engine::LogError("Current user changed while saving to remote");
    co_return false;
}

engine::Task<void> ParseGraphQLManager::Impersonate(std::string userId) {
    return ImpersonateAfterLogin(shared_from_this(), std::move(userId));
}

// Waits for a login first, because there must be a record to copy; a failed login fails this task.
// The copy keeps the session token, so requests still go out under the logged-in user's session
// while readers of the user see the other id.
engine::Task<void> ParseGraphQLManager::ImpersonateAfterLogin(std::shared_ptr<ParseGraphQLManager> self, std::string userId) {
    co_await self->GetCurrentLoginAnonymously();
    std::lock_guard lock(self->userMutex_);
    // The user can be cleared between the end of the login and this lock, in which case nothing is
    // changed.
    if (!self->currentUser_) co_return;
    // A copy with the other id takes the record's place, so that readers holding the record never
    // see it change under them; subscribers are not told and nothing is stored.
    auto impersonated = std::make_shared<ParseCurrentUser>(*self->currentUser_);
    impersonated->userId = std::move(userId);
    self->currentUser_ = std::move(impersonated);
}

namespace {

// The state one subscription of a call with a login step shares with its login continuation.
template <class T>
struct AfterLoginState {
    // Guards both members below. Disposal can come before, during or after the login continuation,
    // often from another thread.
    std::mutex mutex;
    bool disposed = false;
    platform::graphql::OperationSubscription inner;
};

// Awaits the login, then subscribes the operation for the user (on the thread that completed the
// login); a failed login becomes "Current user not exist".
template <class T>
engine::Task<void> SubscribeAfterLogin(
    engine::Task<ParseGraphQLManager::UserPtr> login,
    std::function<ParseGraphQLManager::ResultObservable<T>(const ParseGraphQLManager::UserPtr&)> start,
    std::shared_ptr<typename ParseGraphQLManager::ResultObservable<T>::Observer> observer,
    std::shared_ptr<AfterLoginState<T>> state) {
    ParseGraphQLManager::UserPtr user;
    bool failed = false;
    try {
        user = co_await login;
    } catch (...) {
        // The login's own exception is dropped; the observer gets the shared "not exist" error in
        // its place.
        failed = true;
    }
    if (failed) {
        if (observer->OnError) observer->OnError(ParseGraphQLManager::currentUserNotExistException());
        co_return;
    }
    // Held while the operation is started. A disposal therefore either came earlier and is seen in
    // the flag, or waits and then finds the inner subscription to dispose; in neither case does an
    // operation go on unnoticed.
    std::lock_guard lock(state->mutex);
    if (state->disposed) co_return;
    try {
        state->inner = start(user).Subscribe(observer->OnNext, observer->OnError, observer->OnCompleted);
    } catch (...) {
        // A failure to start reaches the observer like any other error. The forgotten task would
        // otherwise be the only one to learn of it.
        if (observer->OnError) observer->OnError(std::current_exception());
    }
}

}  // namespace

// Puts a login in front of an operation. The login begins when the method is called, while the
// operation starts separately for each subscription. Later subscriptions to the same observable
// use the user from that first login, even if the current user has changed since.
template <class T>
ParseGraphQLManager::ResultObservable<T> ParseGraphQLManager::AfterLogin(
    std::function<ResultObservable<T>(const UserPtr&)> start) {
    auto login = GetCurrentLoginAnonymously();
    using Observer = typename ResultObservable<T>::Observer;
    return ResultObservable<T>([login, start](std::shared_ptr<Observer> observer) {
        auto state = std::make_shared<AfterLoginState<T>>();
        SubscribeAfterLogin<T>(login, start, observer, state).Forget("ParseGraphQLManager: call after login");
        return platform::graphql::OperationSubscription([state] {
            platform::graphql::OperationSubscription inner;
            {
                // The inner subscription is copied out under the lock and disposed after it is
                // released, so code run by the disposal cannot block on this mutex. If the login
                // is still pending the copy is empty, and the flag stops the operation from
                // starting later.
                std::lock_guard lock(state->mutex);
                state->disposed = true;
                inner = state->inner;
            }
            inner.Dispose();
        });
    });
}

namespace {

// Fills the fields that single and battle sessions share. The score fields are left unset for the
// caller to fill in.
std::shared_ptr<Codegen::CreateGameSessionFieldsInput> SessionInput(const std::string& userId, const std::string& localId,
                                                                    const std::string& gameId,
                                                                    const platform::graphql::DateTimeOffset& startAt,
                                                                    const platform::graphql::DateTimeOffset& endAt,
                                                                    bool hasVideo) {
    auto createdBy = std::make_shared<Codegen::UserPointerInput>();
    // Links the session to an existing user by id.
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
    // Everything is captured by copy, because this runs after the login, when the method's own
    // parameters are long gone.
    return AfterLogin<Codegen::ICreateGameSessionResult>([=](const UserPtr& user) {
        auto input = SessionInput(user->userId.value_or(""), localId, gameId, startAt, endAt, hasVideo);
        // Widening keeps the float's exact value, not its decimal text: 0.1f is sent as about
        // 0.10000000149.
        input->SetScore(static_cast<double>(score));
        return client->CreateGameSession()->Watch(input);
    });
}

// Sets the two battle scores and leaves the plain score unset, which is how the two kinds of
// session differ in the request.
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

// Despite the shared name, this overload runs the best-and-recent operation. It takes the user id
// from the caller, so it has no login step.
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
    // The user is not needed as an argument, but waiting for the login means that the request goes
    // out after the session header has been set.
    return AfterLogin<Codegen::IGetBestGameSessionsResult>(
        [=](const UserPtr&) { return client->GetBestGameSessions()->Watch(gameId, since, until, limit); });
}

ParseGraphQLManager::ResultObservable<Codegen::IGetUserGameSessionsByGameIdsResult>
ParseGraphQLManager::GetUserGameSessionsByGameIds(std::string userId, std::vector<std::string> gameIds, int32_t limit) {
    auto client = gqlClient_;
    // The operation takes a list whose elements may be null, so the ids are converted once here
    // and the copy travels with the function.
    std::vector<std::optional<std::string>> ids(gameIds.begin(), gameIds.end());
    return AfterLogin<Codegen::IGetUserGameSessionsByGameIdsResult>(
        [=](const UserPtr&) { return client->GetUserGameSessionsByGameIds()->Watch(userId, ids, limit); });
}

// Sent with the headers of the moment; unlike the calls above it does not wait for a login, and so
// also works without a user.
ParseGraphQLManager::ResultObservable<Codegen::IGetGameSessionByLocalIdResult> ParseGraphQLManager::GetGameSessionByLocalId(
    std::string localId) {
    return gqlClient_->GetGameSessionByLocalId()->Watch(localId);
}

ParseGraphQLManager::ResultObservable<Codegen::IDeleteGameSessionVideoResult> ParseGraphQLManager::DeleteGameSessionVideo(
    std::string sessionObjectId) {
    return gqlClient_->DeleteGameSessionVideo()->Watch(sessionObjectId);
}

// Logs every error but throws only the first message: three errors give three log lines and one
// exception. A missing list and an empty one both mean success.
void ParseGraphQLManager::ThrowGraphQLErrorsIfNeeded(const std::optional<std::vector<GraphQLError>>& errors) {
    if (!errors || errors->empty()) return;
    for (const auto& error : *errors) Logger::LogError("Got GraphQLError: " + error.Message);
    throw std::runtime_error(errors->front().Message);
}

engine::Task<GraphQLCodeGen::CreateFileGQL::Response> ParseGraphQLManager::UploadFile(
    std::filesystem::path path, std::optional<std::string> remoteFilename, engine::CancellationToken cancellationToken) {
    return Upload(shared_from_this(), std::move(path), std::move(remoteFilename), std::move(cancellationToken));
}

engine::Task<GraphQLCodeGen::CreateFileGQL::Response> ParseGraphQLManager::Upload(
    std::shared_ptr<ParseGraphQLManager> self, std::filesystem::path path, std::optional<std::string> remoteFilename,
    engine::CancellationToken cancellationToken) {
    Logger::Log("Uploading file: " + path.string());
    // The stream lives in the coroutine's frame, so the pointer put into the request stays valid
    // while the upload is awaited.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Could not open the file " + path.string() + ".");
    GraphQLCreateFileRequest request;
    request.file = &file;
    // Without a given name only the last part of the path is sent: "clips/a.mp4" is uploaded as
    // "a.mp4".
    request.filename = remoteFilename ? *remoteFilename : path.filename().string();

    std::exception_ptr failure;
    GraphQLResponse<GraphQLCodeGen::CreateFileGQL::Response> response;
    try {
        response = co_await self->SendMutationAsync<GraphQLCodeGen::CreateFileGQL::Response>(request, cancellationToken, true);
    } catch (...) {
        // Kept and rethrown below so that the file is closed on failure as well as on success, and
        // only once the sending has ended.
        failure = std::current_exception();
    }
    file.close();
    if (failure) std::rethrow_exception(failure);
    // Errors are checked before the data, so the backend's own message is reported rather than the
    // general one about missing file information.
    ThrowGraphQLErrorsIfNeeded(response.Errors);
    if (!response.Data || !response.Data->createFile || !response.Data->createFile->fileInfo) {
        throw std::runtime_error("The upload reply holds no file information.");
    }
    Logger::Log("Uploaded file: " + response.Data->createFile->fileInfo->url);
    co_return *response.Data;
}

// ---- Staff look-ups and cloud functions ----

namespace {

using Fizzmoor::Common::GameId;
using Fizzmoor::Common::GameIdMethods;

std::optional<std::string> GameName(const std::optional<GameId>& gameId) {
    if (!gameId) return std::nullopt;
    return GameIdMethods::Name(*gameId);
}

// Errors take precedence: missing data is reported only for a reply that names no error.
template <class T>
std::shared_ptr<const T> RequireData(const platform::graphql::OperationResult<T>& result) {
    ThrowOnErrors(result);
    if (!result.Data) throw platform::graphql::ArgumentNullException("result");
    return result.Data;
}

// Takes the observable by value, because a coroutine keeps its own copy of such a parameter; a
// reference to the caller's temporary would dangle after the first suspension.
template <class T>
engine::Task<std::shared_ptr<const T>> DataOf(ParseGraphQLManager::ResultObservable<T> observable) {
    auto result = co_await FirstResult(observable);
    co_return RequireData(result);
}

engine::Task<ParseGraphQLManager::GetUserRecordingStatsResponse> RecordingStatsOf(
    ParseGraphQLManager::ResultObservable<Codegen::IGetUserRecordingStatsResult> observable) {
    auto result = co_await FirstResult(observable);
    auto data = RequireData(result);
    ParseGraphQLManager::GetUserRecordingStatsResponse response;
    // A reply without a row list gives an empty response, while a reply without any data has
    // already thrown. Null rows are skipped.
    if (const auto& rows = data->GetUserRecordingStats()) {
        for (const auto& row : *rows) {
            if (!row) continue;
            response.result.push_back({row->UserId(), row->GameId(), ParseGraphQLManager::FromUnixSeconds(row->UserCreatedAt()),
                                       row->NumberOfRecordings(), row->NumberOfRecordedDays()});
        }
    }
    co_return response;
}

// More lenient than the recording stats: a reply without data gives an empty list instead of an
// exception. The rows are copied as they come, without a test for null.
engine::Task<std::vector<ParseGraphQLManager::FailedToSetupRow>> FailedToSetupRowsOf(
    ParseGraphQLManager::ResultObservable<Codegen::IGetFailedToSetupRecordingsResult> observable) {
    auto result = co_await FirstResult(observable);
    ThrowOnErrors(result);
    std::vector<ParseGraphQLManager::FailedToSetupRow> rows;
    if (result.Data && result.Data->GetFailedToSetupRecordings()) {
        for (const auto& row : *result.Data->GetFailedToSetupRecordings()) rows.push_back(row);
    }
    co_return rows;
}

// Serves both look-ups by id. A level missing from the reply gives an empty list and null edges
// are left out, so callers can use each element without a test but may get fewer elements than
// they asked for.
template <class Result, class Edge>
engine::Task<std::vector<std::shared_ptr<const Edge>>> EdgesOf(ParseGraphQLManager::ResultObservable<Result> observable) {
    auto result = co_await FirstResult(observable);
    ThrowOnErrors(result);
    std::vector<std::shared_ptr<const Edge>> edges;
    if (result.Data && result.Data->GameSessions() && result.Data->GameSessions()->Edges()) {
        for (const auto& edge : *result.Data->GameSessions()->Edges()) {
            if (edge) edges.push_back(edge);
        }
    }
    co_return edges;
}

std::vector<std::optional<std::string>> OptionalTexts(const std::vector<std::string>& texts) {
    return std::vector<std::optional<std::string>>(texts.begin(), texts.end());
}

}  // namespace

// Adds the seconds, as ticks, to the ticks of the Unix epoch at offset zero, so 86400 gives 2
// January 1970, 00:00. A negative count gives a time before 1970.
platform::graphql::DateTimeOffset ParseGraphQLManager::FromUnixSeconds(int64_t seconds) {
    static const int64_t epochTicks = platform::graphql::DateTimeOffset::FromParts(1970, 1, 1, 0, 0, 0, 0, 0).ClockTicks();
    return platform::graphql::DateTimeOffset(epochTicks + seconds * platform::graphql::DateTimeOffset::TicksPerSecond, 0);
}

ParseGraphQLManager::GetSessionVideoUrlResponse ParseGraphQLManager::GetSessionVideoUrlResponse::FromJson(
    const nlohmann::json& json) {
    GetSessionVideoUrlResponse response;
    // An absent member and an explicit null are treated alike: the address is left unset.
    if (json.contains("downloadUrl") && !json["downloadUrl"].is_null()) response.downloadUrl = JsonMembers::Text(json, "downloadUrl");
    return response;
}

ParseGraphQLManager::GetUserRandomSessionsDataRow ParseGraphQLManager::GetUserRandomSessionsDataRow::FromJson(
    const nlohmann::json& json) {
    GetUserRandomSessionsDataRow row;
    row.userId = JsonMembers::Text(json, "userId");
    row.sessionId = JsonMembers::Text(json, "sessionId");
    row.localId = JsonMembers::Text(json, "localId");
    row.downloadUrl = JsonMembers::Text(json, "downloadUrl");
    return row;
}

engine::Task<std::shared_ptr<const Codegen::IGetEngagedUsersResult>> ParseGraphQLManager::GetEngagedUsers(
    std::optional<GameId> gameId, int64_t since, int64_t until, int32_t limit) {
    // Sent without a login step, like the other staff look-ups here. A missing game id is passed
    // on as none, and both bounds are narrowed to the 32 bits that the operation takes.
    return DataOf(gqlClient_->GetEngagedUsers()->Watch(GameName(gameId), ToInt32Seconds(since), ToInt32Seconds(until), limit));
}

engine::Task<std::shared_ptr<const Codegen::IGetLeastEngagedUsersResult>> ParseGraphQLManager::GetLeastEngagedUsers(
    std::optional<GameId> gameId, int64_t since, int64_t until, int32_t limit) {
    return DataOf(
        gqlClient_->GetLeastEngagedUsers()->Watch(GameName(gameId), ToInt32Seconds(since), ToInt32Seconds(until), limit));
}

engine::Task<std::shared_ptr<const Codegen::IGetRandomGameSessionsResult>> ParseGraphQLManager::GetRandomGameSessions(
    GameId gameId, int64_t since, int64_t until, int32_t limit) {
    return DataOf(gqlClient_->GetRandomGameSessions()->Watch(GameIdMethods::Name(gameId), ToInt32Seconds(since),
                                                             ToInt32Seconds(until), limit));
}

engine::Task<ParseGraphQLManager::GetUserRecordingStatsResponse> ParseGraphQLManager::GetUserRecordingStats(
    std::optional<std::vector<std::string>> userIds, std::vector<GameId> gameIds, int64_t since, int64_t until,
    bool includeGlobalGameStats) {
    // No list and an empty list stay distinct: the first is sent as none, the second as a list
    // with no entries.
    std::optional<std::vector<std::optional<std::string>>> users;
    if (userIds) users = OptionalTexts(*userIds);
    std::vector<std::optional<std::string>> games;
    for (GameId game : gameIds) games.push_back(GameIdMethods::Name(game));
    return RecordingStatsOf(gqlClient_->GetUserRecordingStats()->Watch(users, games, ToInt32Seconds(since),
                                                                      ToInt32Seconds(until), includeGlobalGameStats));
}

engine::Task<std::vector<ParseGraphQLManager::FailedToSetupRow>> ParseGraphQLManager::GetFailedToSetupRecordings(
    std::optional<GameId> gameId, int64_t since, int64_t until, int32_t limit) {
    return FailedToSetupRowsOf(gqlClient_->GetFailedToSetupRecordings()->Watch(GameName(gameId), ToInt32Seconds(since),
                                                                               ToInt32Seconds(until), limit));
}

engine::Task<std::vector<ParseGraphQLManager::SessionIdsEdge>> ParseGraphQLManager::AdminGetSessionsBySessionIds(
    std::vector<std::string> sessionIds) {
    return EdgesOf<Codegen::IAdminGetGameSessionBySessionIdsResult, Codegen::IAdminGetGameSessionBySessionIds_GameSessions_Edges>(
        gqlClient_->AdminGetGameSessionBySessionIds()->Watch(OptionalTexts(sessionIds)));
}

engine::Task<std::vector<ParseGraphQLManager::LocalIdsEdge>> ParseGraphQLManager::AdminGetSessionsByLocalIds(
    std::vector<std::string> localIds) {
    return EdgesOf<Codegen::IAdminGetGameSessionByLocalIdsResult, Codegen::IAdminGetGameSessionByLocalIds_GameSessions_Edges>(
        gqlClient_->AdminGetGameSessionByLocalIds()->Watch(OptionalTexts(localIds)));
}

namespace {

// Holds the manager through self, because the reply is awaited after the public method has
// returned.
engine::Task<ParseGraphQLManager::GetSessionVideoUrlResponse> SessionVideoUrl(std::shared_ptr<ParseGraphQLManager> self,
                                                                             std::string localId) {
    using GraphQLCodeGen::GetSessionVideoUrlGQL;
    nlohmann::ordered_json parameters = {{"localId", localId}};
    auto request = GetSessionVideoUrlGQL::Request(GetSessionVideoUrlGQL::Variables{parameters});
    auto response = co_await self->SendMutationAsync<GetSessionVideoUrlGQL::Response>(request, engine::CancellationToken(), false);
    ParseGraphQLManager::ThrowGraphQLErrorsIfNeeded(response.Errors);
    // The result is free-form JSON, so its type is checked before members are looked up in it.
    if (!response.Data || !response.Data->callCloudCode || !response.Data->callCloudCode->result.is_object()) {
        throw std::runtime_error("GetSessionVideoUrl: the function's result is not an object.");
    }
    // Written out and read back, as any JSON the function answers with.
    co_return ParseGraphQLManager::GetSessionVideoUrlResponse::FromJson(
        nlohmann::json::parse(response.Data->callCloudCode->result.dump()));
}

engine::Task<ParseGraphQLManager::GetUserRandomSessionsResponse> UserRandomSessions(
    std::shared_ptr<ParseGraphQLManager> self, std::string userId, std::optional<GameId> gameId, int64_t since,
    int64_t until, int32_t limit) {
    using GraphQLCodeGen::GetUserRandomSessionsGQL;
    // Made an object explicitly, and gameId is added only when given: without a game the function
    // gets no such member, rather than a null.
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    parameters["userId"] = userId;
    parameters["since"] = ParseGraphQLManager::ToInt32Seconds(since);
    parameters["until"] = ParseGraphQLManager::ToInt32Seconds(until);
    parameters["limit"] = limit;
    if (gameId) parameters["gameId"] = GameIdMethods::Name(*gameId);
    auto request = GetUserRandomSessionsGQL::Request(GetUserRandomSessionsGQL::Variables{parameters});
    auto response =
        co_await self->SendMutationAsync<GetUserRandomSessionsGQL::Response>(request, engine::CancellationToken(), false);
    ParseGraphQLManager::ThrowGraphQLErrorsIfNeeded(response.Errors);
    if (!response.Data || !response.Data->callCloudCode) {
        throw std::runtime_error("GetUserRandomSessions: the reply holds no callCloudCode.");
    }
    ParseGraphQLManager::GetUserRandomSessionsResponse result;
    const auto& value = response.Data->callCloudCode->result;
    // A result that is not an array gives an empty list, whereas a reply without the call's own
    // part has thrown above.
    if (value.is_array()) {
        for (const auto& element : value) {
            result.result.push_back(ParseGraphQLManager::GetUserRandomSessionsDataRow::FromJson(nlohmann::json::parse(element.dump())));
        }
    }
    co_return result;
}

}  // namespace

// Like the other methods that use shared_from_this, this needs a manager owned by a shared
// pointer, as Initialize and Create make it.
engine::Task<ParseGraphQLManager::GetSessionVideoUrlResponse> ParseGraphQLManager::GetSessionVideoUrl(std::string localId) {
    return SessionVideoUrl(shared_from_this(), std::move(localId));
}

engine::Task<ParseGraphQLManager::GetUserRandomSessionsResponse> ParseGraphQLManager::GetUserRandomSessions(
    std::string userId, std::optional<GameId> gameId, int64_t since, int64_t until, int32_t limit) {
    return UserRandomSessions(shared_from_this(), std::move(userId), gameId, since, until, limit);
}
