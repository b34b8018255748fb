/*
 * Starts one asset load and copies the asset into the entry when it succeeds.
 */
#include "landing/loading/AssetLoaderReference.h"

#include "landing/loading/ISceneContentSystem.h"

namespace Fizzmoor::Common {

void AssetLoaderReference::LoadAssetAsync(const std::string& reference) {
    handle = ISceneContentSystem::Current().LoadAsset(reference);
    // The weak pointer lets the entry be dropped while it loads; the completion then does nothing.
    std::weak_ptr<AssetLoaderReference> self = weak_from_this();
    handle.OnCompleted([self](const engine::AssetHandle& completed) {
        if (auto reference = self.lock()) reference->OnComplete(completed);
    });
}

void AssetLoaderReference::OnComplete(const engine::AssetHandle& completed) {
    // On failure the result stays as it was.
    if (completed.IsValid() && completed.Status() == engine::OperationStatus::Succeeded) result = completed.Result();
}

}  // namespace Fizzmoor::Common
