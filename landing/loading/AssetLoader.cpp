/*
 * Keeps a map from content key to a shared load entry. LoadReference fills it, FindReference reads
 * it while the load may still be running, and the release methods hand succeeded handles back to
 * the content system. Status is read from the entry's handle at each call, so callers must check
 * for completion themselves.
 */
#include "landing/loading/AssetLoader.h"

#include "engine/base/Log.h"
#include "landing/loading/ISceneContentSystem.h"

#include <stdexcept>

namespace Fizzmoor::Common {

void AssetLoader::LoadReference(const std::string& reference) {
    // The entry must be owned by a shared pointer before loading starts, because its completion
    // reaches it through a weak one.
    auto entry = std::make_shared<AssetLoaderReference>();
    assetsDictionary[reference] = entry;
    entry->LoadAssetAsync(reference);
}

void AssetLoader::LoadReferences(const std::vector<std::string>& references) {
    for (const std::string& reference : references) LoadReference(reference);
}

AssetLoaderReference* AssetLoader::FindReference(const std::string& reference) const {
    auto it = assetsDictionary.find(reference);
    if (it == assetsDictionary.end()) {
        engine::LogError(kFindMissing);
        return nullptr;
    }
    if (it->second->handle.Status() == engine::OperationStatus::Failed) engine::LogError(kFindFailed);
    return it->second.get();
}

void AssetLoader::ReleaseReference(const std::string& reference, bool removeEntryOnRelease) {
    auto it = assetsDictionary.find(reference);
    if (it == assetsDictionary.end()) {
        engine::LogError(kReleaseMissing);
        return;
    }
    engine::AssetHandle& handle = it->second->handle;
    if (!handle.IsValid()) {
        engine::LogError(kReleaseInvalid);
        return;
    }
    if (handle.Status() != engine::OperationStatus::Succeeded) return;
    ISceneContentSystem::Current().Release(handle);
    // Drops the entry's hold on the asset too, since the entry may stay in the map after its
    // handle is released.
    it->second->result.reset();
    if (removeEntryOnRelease) assetsDictionary.erase(it);
}

void AssetLoader::ReleaseReferences(const std::vector<std::string>& references) {
    for (const std::string& reference : references) {
        // A reference listed twice throws the second time if the first pass released and erased
        // it.
        const auto& entry = assetsDictionary.at(reference);
        if (entry->handle.Status() == engine::OperationStatus::Succeeded) ReleaseReference(reference, true);
    }
}

void AssetLoader::ReleaseAllReferences() {
    std::vector<std::string> keys;
    for (const auto& [reference, entry] : assetsDictionary) keys.push_back(reference);
    // Entries are left in place here, and the clear below removes them together.
    for (const std::string& reference : keys) ReleaseReference(reference, false);
    assetsDictionary.clear();
}

}  // namespace Fizzmoor::Common
