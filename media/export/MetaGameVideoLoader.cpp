/*
 * Resolves the newest video's path, then connects the player to a texture that each decoded frame
 * refills. The path is stored before the player is looked up, so it can be read even when no
 * player is set.
 */
#include "media/export/MetaGameVideoLoader.h"

#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "media/party/MetaGameVideoManager.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <memory>
#include <stdexcept>

namespace Fizzmoor::Common {

void MetaGameVideoLoader::OnActivated() {
    if (MetaGameVideoManager::metaGameVideoIds.empty()) return;
    const std::string& id = MetaGameVideoManager::metaGameVideoIds.back();
    try {
        collageVideoPath_ =
            SessionFileManager::GetLocalSessionVideoPath(id, SceneRecorder::Quality::P720, SessionFileManager::Location::Temp);
    } catch (const std::invalid_argument&) {
        // A path from an earlier activation is kept, and nothing new plays.
        return;  // the store has logged the id it refused
    }
    engine::VideoPlayer* video = player.get();
    if (!video) return;
    auto texture = std::make_shared<engine::Texture>(1, 1);
    texture->Fill(engine::Color::Black());
    engine::Ref<engine::ui::RawImage> target = picture;
    // The handler captures the texture and the picture rather than this component, so it does not
    // depend on the loader's lifetime.
    video->SetFrameHandler([texture, target](const engine::VideoFrame& frame) {
        if (frame.width <= 0 || frame.height <= 0) return;
        // Resized only when the frame size changes, before the pixels are copied in.
        if (texture->width() != frame.width || texture->height() != frame.height) texture->Resize(frame.width, frame.height);
        texture->SetPixels(frame.rgba);
        if (engine::ui::RawImage* image = target.get()) image->SetTexture(engine::UiRenderer::TextureRefOf(texture));
    });
    video->SetMute(true);
    video->SetLooping(true);
    video->SetUrl(*collageVideoPath_);
    video->Play();
}

void MetaGameVideoLoader::OnDeactivated() {
    if (engine::VideoPlayer* video = player.get()) {
        video->Stop();
        // Also drops the handler's hold on the texture.
        video->SetFrameHandler({});
    }
    if (engine::ui::RawImage* image = picture.get()) image->SetTexture({});
}

}  // namespace Fizzmoor::Common
