/*
 * Takes thumbnails of a scene's view and writes them to disk, holding one pending picture at a
 * time. OnStarted binds the command channels to the routines; the captures leave their result in
 * thumbnailImageTexture and Save takes it from there. isCapturingThumbnail links the two: a
 * capture raises it before suspending and lowers it at the end, and Save polls it. The component
 * can be destroyed during a wait, so the coroutines fetch the destroy token first and check it
 * before touching members again.
 */
#include "media/capture/ThumbnailCapturer.h"

#include "engine/async/Awaitables.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "foundation/logging/Logger.h"

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

// The main camera of the capturer's own scene: a game loaded over the landing shows its own view,
// not the landing's. Any scene's when its own has none.
engine::Camera& MainCamera(const engine::GameObject& capturer) {
    for (engine::Camera* camera : engine::Camera::allCameras()) {
        if (camera->CompareTag(engine::Camera::kMainCameraTag) && camera->gameObject().scene() == capturer.scene()) {
            return *camera;
        }
    }
    engine::Camera* camera = engine::Camera::main();
    if (!camera) throw std::runtime_error("ThumbnailCapturer: the scene has no main camera");
    return *camera;
}

// What lies beneath is worked out from the camera on the screen, while `captured` is drawn last.
// For a clone the two differ: the walk stops at the original, which is left out, and the clone
// takes its place.
std::vector<engine::Camera*> WithBeneath(const engine::Camera& shown, engine::Camera& captured) {
    std::vector<engine::Camera*> cameras = SceneCapturer::CamerasBeneath(shown);
    cameras.push_back(&captured);
    return cameras;
}


}  // namespace

// The lambdas capture a raw `this`; the destroy token passed along ends each subscription with the
// component. The routines are called virtually, so an override receives the commands.
void ThumbnailCapturer::OnStarted() {
    engine::CancellationToken token = destroyCancellationToken();
    doThumbnailCapture.SubscribeAwaitQueued([this](const Unit&) { return ThumbnailCapture(SceneCapturer::Size::P240); },
                                            token);
    doThumbnailCaptureWithSize.SubscribeAwaitQueued(
        [this](const SceneCapturer::Size& size) { return ThumbnailCapture(size); }, token);
    doRawThumbnailCapture.SubscribeAwaitQueued([this](const Unit&) { return RawThumbnailCapture(); }, token);
    doRawThumbnailCaptureWithSize.SubscribeAwaitQueued(
        [this](const SceneCapturer::Size& size) { return RawThumbnailCaptureWithSize(size); }, token);
    doThumbnailSave.SubscribeAwaitQueued([this](const std::string& path) { return SaveThumbnailToLocalPath(path); },
                                         token);
    doThumbnailSaveDefaultToRawThumbnail.SubscribeAwaitQueued(
        [this](const std::pair<std::string, SceneCapturer::Size>& request) {
            return SaveThumbnailToLocalPathDefaultingToRawCapture(request.first, request.second);
        },
        token);
}

// Works on a clone so that a layer can be hidden without changing what the main camera shows on
// the screen.
engine::Task<void> ThumbnailCapturer::ThumbnailCapture(SceneCapturer::Size size) {
    // Checked after the wait: a component destroyed meanwhile is not touched again.
    engine::CancellationToken token = destroyCancellationToken();
    engine::Camera& main = MainCamera(gameObject());
    // Raised after the camera lookup: if that throws, the flag is still false and no save waits on
    // it.
    isCapturingThumbnail = true;
    engine::GameObject& copyObject = gameObject().scene()->CreateGameObject("ThumbnailCamera");
    // The clone belongs to the scene and may be gone with it after the wait, so it is reached
    // through a reference that is checked before Destroy.
    engine::Ref<engine::GameObject> copyRef(&copyObject);
    copyObject.transform().SetPosition(main.transform().position());
    copyObject.transform().SetRotation(main.transform().rotation());
    auto& copy = copyObject.AddComponent<engine::Camera>();
    copy.orthographic = main.orthographic;
    copy.orthographicSize = main.orthographicSize;
    copy.fieldOfView = main.fieldOfView;
    copy.nearClipPlane = main.nearClipPlane;
    copy.farClipPlane = main.farClipPlane;
    copy.cullingMask = main.cullingMask;
    copy.depth = main.depth;
    copy.clearFlags = main.clearFlags;
    copy.backgroundColor = main.backgroundColor;
    copy.rect = main.rect;
    copy.HideLayer(kExcludedLayer);
    // The copy carries no audio listener; it draws only when captured.
    copy.SetEnabled(false);
    std::shared_ptr<engine::Texture> picture;
    try {
        picture = co_await SceneCapturer::CaptureAsync(WithBeneath(main, copy), size, AspectRatioUtils::AspectRatio::SixteenToNine,
                                                       thumbnailOutputType);
    } catch (...) {
        if (engine::GameObject* object = copyRef.get()) engine::Destroy(object);
        if (!token.IsCancellationRequested()) isCapturingThumbnail = false;
        throw;
    }
    if (engine::GameObject* object = copyRef.get()) engine::Destroy(object);
    if (token.IsCancellationRequested()) co_return;
    thumbnailImageTexture = std::move(picture);
    isCapturingThumbnail = false;
}

engine::Task<void> ThumbnailCapturer::RawThumbnailCapture() { return RawThumbnailCaptureWithSize(thumbnailSize); }

// Passes the main camera as both the shown and the captured one, so nothing is cloned or hidden
// and there is no object to destroy afterwards.
engine::Task<void> ThumbnailCapturer::RawThumbnailCaptureWithSize(SceneCapturer::Size size) {
    engine::CancellationToken token = destroyCancellationToken();
    engine::Camera& main = MainCamera(gameObject());
    isCapturingThumbnail = true;
    std::shared_ptr<engine::Texture> picture;
    try {
        picture = co_await SceneCapturer::CaptureAsync(WithBeneath(main, main), size, AspectRatioUtils::AspectRatio::SixteenToNine,
                                                       thumbnailOutputType);
    } catch (...) {
        if (!token.IsCancellationRequested()) isCapturingThumbnail = false;
        throw;
    }
    if (token.IsCancellationRequested()) co_return;
    thumbnailImageTexture = std::move(picture);
    isCapturingThumbnail = false;
}

engine::Task<void> ThumbnailCapturer::SaveThumbnailToLocalPath(std::string thumbnailOutputPath) {
    return Save(std::move(thumbnailOutputPath), false, SceneCapturer::Size::P240);
}

engine::Task<void> ThumbnailCapturer::SaveThumbnailToLocalPathDefaultingToRawCapture(std::string thumbnailOutputPath,
                                                                                     SceneCapturer::Size size) {
    return Save(std::move(thumbnailOutputPath), true, size);
}

engine::Task<void> ThumbnailCapturer::Save(std::string path, bool raw, SceneCapturer::Size size) {
    engine::CancellationToken token = destroyCancellationToken();
    // The wait precedes the look at the pending picture. The other way round, a save issued just
    // after a capture would find none and take a second one.
    if (isCapturingThumbnail) {
        Logger::Log(kWaitingLog);
        co_await engine::WaitWhile([this] { return isCapturingThumbnail; }, token);
    }
    if (token.IsCancellationRequested()) co_return;
    if (!thumbnailImageTexture) {
        Logger::Log(kNoPendingLog);
        if (raw) {
            co_await RawThumbnailCaptureWithSize(size);
        } else {
            co_await ThumbnailCapture(SceneCapturer::Size::P240);
        }
        if (token.IsCancellationRequested()) co_return;
    }
    // Checked before the picture is moved out, so it stays pending for a later save.
    if (path.empty()) {
        Logger::LogError(kNoPathError);
        co_return;
    }
    // Taken out of the member before the write suspends. A capture finishing during the write then
    // stores a fresh picture that this save does not clear.
    std::shared_ptr<engine::Texture> pending = std::move(thumbnailImageTexture);
    thumbnailImageTexture.reset();
    const ImageUtils::OutputType type = thumbnailOutputType;
    co_await ImageUtils::SaveTextureAsync(std::move(pending), type, path, false);
    if (token.IsCancellationRequested()) co_return;
    // Reached only when the write did not throw, so listeners hear of finished files.
    savedTextureToLocalPath.Publish(path);
}

}  // namespace Fizzmoor::Common
