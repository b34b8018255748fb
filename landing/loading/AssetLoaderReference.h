#pragma once

#include "engine/content/AssetHandle.h"

#include <any>
#include <memory>
#include <string>

namespace Fizzmoor::Common {

// One asset load of an AssetLoader: the content system's handle and, once it has succeeded, the
// loaded asset. Owned by a shared pointer (the completion looks it up weakly). Main thread.
class AssetLoaderReference : public std::enable_shared_from_this<AssetLoaderReference> {
public:
    engine::AssetHandle handle;
    // Empty until the load has succeeded.
    std::any result;

    // Starts the load of the referenced asset (a content key) and keeps its handle.
    void LoadAssetAsync(const std::string& reference);
    void OnComplete(const engine::AssetHandle& completed);
    // The result when it is a T; null otherwise.
    template <class T>
    const T* GetResult() const {
        return std::any_cast<T>(&result);
    }
};

}  // namespace Fizzmoor::Common
