#include "tools/admin/SessionThumbnailCell.h"

#include "engine/async/Awaitables.h"
#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "media/sessionfiles/SessionFileManager.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Fizzmoor::Common {

namespace {

engine::Task<> LoadThumbnail(engine::Ref<SessionThumbnailCell> cell, std::string localId) {
    auto path = co_await SessionFileManager::instance().GetSessionVideoThumbnail(localId, SceneRecorder::Quality::P720);
    if (!path) co_return;
    std::ifstream file(*path, std::ios::binary);
    if (!file) throw std::runtime_error("Could not read the thumbnail " + *path + ".");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    co_await engine::SwitchToMainThread();
    auto texture = std::make_shared<engine::Texture>(426, 240);
    texture->SetFilterMode(engine::FilterMode::Trilinear);
    if (!texture->LoadImage(bytes)) throw std::runtime_error("Could not decode the thumbnail " + *path + ".");
    SessionThumbnailCell* target = cell.get();
    if (!target || !target->rawImage) co_return;
    target->thumbnail = texture;
    target->rawImage->SetTexture(engine::UiRenderer::TextureRefOf(texture));
}

}  // namespace

void SessionThumbnailCell::UpdateContent() {
    if (!member()) return;
    LoadThumbnail(engine::Ref<SessionThumbnailCell>(this), ValueText()).Forget("SessionThumbnailCell: thumbnail load");
}

}  // namespace Fizzmoor::Common
