/*
 * Turns the platform's callback-style permission prompts into awaitable tasks backed by reactive
 * properties. A resolve first checks whether the permission is already held; if not, it starts
 * waiting on the property, sends the request, and finishes when a callback writes the answer into
 * that property. Every task waiting on the same property therefore completes with the same answer.
 * Gallery writing takes a separate path, with its own check and a single yes-or-no callback. The
 * analytics tracker is shared by all managers, while the answers belong to each one.
 */
#include "foundation/permissions/PermissionsManager.h"

#include "engine/base/FailureReport.h"
#include "foundation/logging/Logger.h"

#include <optional>

namespace {

// A function-local static is built on first use, so a tracker can be set at any point without
// depending on static initialisation order.
std::function<void(const std::string&)>& Tracker() {
    static std::function<void(const std::string&)> tracker;
    return tracker;
}

using State = PermissionsManager::PermissionState;

// Completes with the next value the property is set to (not its current one); cancelled when the
// property goes away first.
engine::Task<State> NextValue(const engine::ReactiveProperty<State>& value) {
    engine::CompletionSource<State> next;
    // Subscribing delivers the current value at once, and that first call must be ignored. If the
    // property already holds Denied, the first Denied is skipped and the next one, from the new
    // prompt, completes the task. The flag is shared so that copies of the callback agree on it.
    auto skippedCurrent = std::make_shared<bool>(false);
    engine::Observer<State> observer{[next, skippedCurrent](const State& state) mutable {
                                         if (!*skippedCurrent) {
                                             *skippedCurrent = true;
                                             return;
                                         }
                                         next.SetResult(state);
                                     },
                                     {},
                                     [next]() mutable { next.SetCanceled(); }};
    engine::Subscription subscription = value.Subscribe(std::move(observer));
    engine::Task<State> task = next.GetTask();
    // The exception is kept aside so that the subscription is disposed on both paths before the
    // result or the cancellation goes on to the caller. The property itself is not touched after
    // the wait, because it may be gone by then.
    std::exception_ptr failure;
    State state = State::Unknown;
    try {
        state = co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    subscription.Dispose();
    if (failure) std::rethrow_exception(failure);
    co_return state;
}

}  // namespace

PermissionsManager& PermissionsManager::instance() {
    static PermissionsManager manager(platform::IPermissionPlatform::CreateDefault());
    return manager;
}

void PermissionsManager::UsePlatform(std::shared_ptr<platform::IPermissionPlatform> platform) {
    // Only the platform is swapped; the answers already held in the properties stay.
    instance().platform_ = platform ? std::move(platform) : platform::IPermissionPlatform::CreateDefault();
}

PermissionsManager::PermissionsManager(std::shared_ptr<platform::IPermissionPlatform> platform)
    : platform_(std::move(platform)) {}

// Cleared before the members are destroyed, so a callback arriving during teardown is already
// turned away.
PermissionsManager::~PermissionsManager() { *alive_ = false; }

engine::Task<State> PermissionsManager::ResolveCameraPermission() {
    return Resolve("ResolveCameraPermission", kCameraPermission, cameraPermission);
}

engine::Task<State> PermissionsManager::ResolveMicrophonePermission() {
    return Resolve("ResolveMicrophonePermission", kMicrophonePermission, microphonePermission);
}

engine::Task<State> PermissionsManager::ResolveExternalStoragePermission() {
    return Resolve("ResolveExternalStoragePermission", kExternalStoragePermission, externalStoragePermission);
}

// The callers pass a const char*, so permission refers to a temporary string that ends with their
// return statement. It may be read up to the first co_await but not after it. The same goes for
// the manager, which can be destroyed during the wait; past that point only the local state is
// used.
engine::Task<State> PermissionsManager::Resolve(const char* routine, const std::string& permission,
                                                engine::ReactiveProperty<State>& value) {
    Logger::Log(routine);
    if (platform_->HasUserAuthorizedPermission(permission)) {
        Logger::Log("UserAuthorizedPermission");
        value = State::Granted;
        co_return value.Value();
    }
    Logger::Log("RequestUserPermission");
    if (permission == kCameraPermission) Track("requested");
    // Subscribed before asking, so an answer given inside the request is not missed.
    engine::Task<State> next = NextValue(value);
    std::weak_ptr<bool> alive = alive_;
    // Wraps a member handler so that it runs only while the manager exists. The callback holds a
    // weak reference, so it does not prolong the flag's life.
    auto guarded = [this, alive](void (PermissionsManager::*handler)(const std::string&)) {
        return [this, alive, handler](const std::string& name) {
            if (auto live = alive.lock(); live && *live) (this->*handler)(name);
        };
    };
    platform_->RequestUserPermission(permission, {guarded(&PermissionsManager::OnGranted),
                                                  guarded(&PermissionsManager::OnDenied),
                                                  guarded(&PermissionsManager::OnDeniedAndDontAskAgain)});
    State state = co_await next;
    co_return state;
}

engine::Task<bool> PermissionsManager::RequestCameraPermissionIfNeeded() {
    // Only Granted ends the call early; Denied and Unknown both go on to ask again.
    if (cameraPermission.Value() == State::Granted) co_return true;
    engine::Task<State> resolve = ResolveCameraPermission();
    State state = co_await resolve;
    co_return state == State::Granted;
}

engine::Task<bool> PermissionsManager::RequestMicrophonePermissionIfNeeded() {
    if (microphonePermission.Value() == State::Granted) co_return true;
    engine::Task<State> resolve = ResolveMicrophonePermission();
    State state = co_await resolve;
    co_return state == State::Granted;
}

engine::Task<State> PermissionsManager::ResolveGalleryWritePermission() {
    switch (platform_->CheckGalleryWritePermission()) {
        case platform::IPermissionPlatform::GalleryPermission::Denied:
            galleryWritePermission = State::Denied;
            co_return galleryWritePermission.Value();
        case platform::IPermissionPlatform::GalleryPermission::Granted:
            galleryWritePermission = State::Granted;
            co_return galleryWritePermission.Value();
        case platform::IPermissionPlatform::GalleryPermission::ShouldAsk:
            break;
    }
    // The task is taken before the request goes out, so an answer given inside the call is kept
    // and the wait below finishes immediately.
    engine::CompletionSource<bool> answer;
    engine::Task<bool> answered = answer.GetTask();
    platform_->RequestGalleryWritePermission([answer](bool granted) mutable { answer.SetResult(granted); });
    bool granted = co_await answered;
    galleryWritePermission = granted ? State::Granted : State::Denied;
    co_return galleryWritePermission.Value();
}

// Returns null for a name that has no property here, and the handlers then log the answer without
// storing it.
engine::ReactiveProperty<State>* PermissionsManager::ValueOf(const std::string& permission) {
    if (permission == kCameraPermission) return &cameraPermission;
    if (permission == kMicrophonePermission) return &microphonePermission;
    if (permission == kExternalStoragePermission) return &externalStoragePermission;
    return nullptr;
}

// Writing the property completes the waiting tasks, so it comes last, after the log line and the
// analytics event.
void PermissionsManager::OnGranted(const std::string& permission) {
    Logger::Log(permission + " PermissionCallbacks_PermissionGranted");
    if (permission == kCameraPermission) Track("granted");
    if (auto* value = ValueOf(permission)) *value = State::Granted;
}

void PermissionsManager::OnDenied(const std::string& permission) {
    Logger::Log(permission + " PermissionCallbacks_PermissionDenied");
    if (permission == kCameraPermission) Track("denied");
    if (auto* value = ValueOf(permission)) *value = State::Denied;
}

// Stored as a plain Denied, so later code cannot tell the two refusals apart, and no analytics
// event is sent for the camera.
void PermissionsManager::OnDeniedAndDontAskAgain(const std::string& permission) {
    Logger::Log(permission + " PermissionDeniedAndDontAskAgain");
    if (auto* value = ValueOf(permission)) *value = State::Denied;
}

void PermissionsManager::SetCameraPermissionTracker(std::function<void(const std::string& action)> tracker) {
    Tracker() = std::move(tracker);
}

void PermissionsManager::Track(const std::string& action) {
    if (!Tracker()) return;
    // A throwing tracker is reported and swallowed here. Otherwise OnGranted and OnDenied would
    // stop before writing the property, leaving the waiting tasks pending.
    try {
        Tracker()(action);
    } catch (...) {
        engine::FailureReport::Unobserved("PermissionsManager camera permission tracking", std::current_exception());
    }
}
