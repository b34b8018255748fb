#pragma once

#include "engine/content/ContentSystem.h"
#include "foundation/localisation/IFontBundleLoader.h"

#include <filesystem>
#include <vector>

// Font bundles from the content system: an entry of type "LocalizationFontBundle" whose one file is
// the bundle's JSON (see LocalizationFontBundle::FromJson). The content handle is released once the
// bundle is made; the bundle itself is shared by whoever holds it.
class ContentFontBundleLoader : public IFontBundleLoader {
public:
    static constexpr const char* kAssetType = "LocalizationFontBundle";

    // Registers the asset loader of the type with `content`, which must outlive this loader's loads.
    explicit ContentFontBundleLoader(engine::ContentSystem& content,
                                     std::vector<std::filesystem::path> fontFolders = LocalizationFontBundle::SystemFontFolders());

    engine::Task<std::shared_ptr<const LocalizationFontBundle>> LoadFontBundle(const std::string& key) override;

private:
    engine::ContentSystem& content_;
};
