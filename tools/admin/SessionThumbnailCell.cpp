/*
 * Fills a table cell's image in two stages: a placeholder for a newly added image, then the
 * session's thumbnail once a detached coroutine has found, read and decoded the file. The
 * coroutine refers to the cell through engine::Ref, so a cell destroyed meanwhile is skipped. Its
 * early exits leave the image untouched.
 */
#include "tools/admin/SessionThumbnailCell.h"

#include "engine/async/Awaitables.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Fizzmoor::Common {

namespace {

// Both parameters are taken by value because the coroutine outlives the call that starts it; a
// reference to the caller's local id would dangle after the first suspension.
engine::Task<> LoadThumbnail(engine::Ref<SessionThumbnailCell> cell, std::string localId) {
    auto path = co_await SessionFileManager::instance().GetSessionVideoThumbnail(localId, SceneRecorder::Quality::P720);
    if (!path) co_return;
    // A thumbnail that cannot be read or decoded (a broken upload) leaves the placeholder.
    std::ifstream file(*path, std::ios::binary);
    if (!file) {
        engine::LogWarning("SessionThumbnailCell: could not read the thumbnail " + *path + "; the placeholder stays.");
        co_return;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    engine::Image picture;
    try {
        picture = engine::ImageCodec::Decode(bytes);
    } catch (const std::exception& e) {
        engine::LogWarning("SessionThumbnailCell: could not decode the thumbnail " + *path + " (" + e.what() +
                           "); the placeholder stays.");
        co_return;
    }
    // The texture and the cell are touched only after this switch, as the cell belongs to the main
    // thread.
    co_await engine::SwitchToMainThread();
    auto texture = std::make_shared<engine::Texture>(426, 240);
    texture->SetFilterMode(engine::FilterMode::Trilinear);
    texture->LoadImage(picture);
    // Resolved after the last suspension, since the cell or its image may have gone during any
    // earlier wait.
    SessionThumbnailCell* target = cell.get();
    if (!target || !target->rawImage) co_return;
    target->thumbnail = texture;
    target->rawImage->SetTexture(engine::UiRenderer::TextureRefOf(texture));
}

}  // namespace

void SessionThumbnailCell::UpdateContent() {
    if (!member()) return;
    // The image the thumbnail fills, black until it has loaded.
    if (!rawImage) {
        engine::ui::RawImage* image = gameObject().GetComponent<engine::ui::RawImage>();
        // An image already on the object keeps its own texture; only one added here starts with
        // the black pixel. Later updates skip the whole block because rawImage is set.
        if (!image) {
            image = &gameObject().AddComponent<engine::ui::RawImage>();
            auto placeholder = std::make_shared<engine::Texture>(1, 1);
            placeholder->Fill(engine::Color::Black());
            thumbnail = placeholder;
            image->SetTexture(engine::UiRenderer::TextureRefOf(placeholder));
        }
        rawImage = image;
    }
    // A row without a local id has no thumbnail to look for.
    const std::string localId = ValueText();
    if (localId.empty()) return;
    LoadThumbnail(engine::Ref<SessionThumbnailCell>(this), localId).Forget("SessionThumbnailCell: thumbnail load");
}

}  // namespace Fizzmoor::Common
