/*
 * Turns content entries holding JSON into shared font bundles. The constructor registers the
 * parser under the asset type, and a load then awaits a content handle, copies the bundle pointer
 * out and releases the handle.
 */
#include "foundation/localisation/ContentFontBundleLoader.h"

#include "engine/content/ContentException.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {
using BundlePtr = std::shared_ptr<const LocalizationFontBundle>;
}

ContentFontBundleLoader::ContentFontBundleLoader(engine::ContentSystem& content,
                                                 std::vector<std::filesystem::path> fontFolders)
    : content_(content) {
    // The folders move into the callback, which captures nothing else, so it does not depend on
    // this loader's lifetime.
    content_.RegisterAssetLoader(kAssetType, [folders = std::move(fontFolders)](const engine::LoadedContent& loaded) {
        if (loaded.files.size() != 1) throw std::runtime_error("a font bundle entry has exactly one file");
        std::ifstream stream(loaded.files.front(), std::ios::binary);
        if (!stream.is_open()) throw std::runtime_error("'" + loaded.files.front().string() + "' cannot be read");
        std::stringstream text;
        text << stream.rdbuf();
        // With exceptions off, bad JSON comes back as a discarded value, and the error raised for
        // it can name the file.
        nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, false);
        if (document.is_discarded()) throw std::runtime_error("'" + loaded.files.front().string() + "' is not JSON");
        return std::any(LocalizationFontBundle::FromJson(document, folders));
    });
}

engine::Task<BundlePtr> ContentFontBundleLoader::LoadFontBundle(const std::string& key) {
    engine::AssetHandle handle = content_.LoadAsset(key);
    engine::Task<engine::OperationStatus> done = handle.WhenDone();
    engine::OperationStatus status = co_await done;
    if (status != engine::OperationStatus::Succeeded) {
        // Fetched before the release, since the handle is not to be used afterwards.
        std::exception_ptr error = handle.OperationException();
        handle.Release();
        if (error) std::rethrow_exception(error);
        throw std::runtime_error("font bundle '" + key + "' did not load");
    }
    const BundlePtr* bundle = handle.GetResult<BundlePtr>();
    // Copying the shared pointer gives this coroutine its own share, which keeps the bundle alive
    // after the handle is released.
    BundlePtr result = bundle ? *bundle : nullptr;
    handle.Release();
    if (!result) throw std::runtime_error("content '" + key + "' is not a font bundle");
    co_return result;
}
