#pragma once

#include "engine/async/Task.h"
#include "engine/localization/Locale.h"
#include "foundation/localisation/IFontBundleLoader.h"
#include "foundation/localisation/LocalizationFontBundle.h"

#include <memory>
#include <optional>
#include <string>

// One supported language of the localisation manager and its font bundle, loaded at most once.
// Shared: loads in flight keep the entry alive. Main thread.
class LocalizationEntry : public std::enable_shared_from_this<LocalizationEntry> {
public:
    using BundlePtr = std::shared_ptr<const LocalizationFontBundle>;

    LocalizationEntry(engine::Locale locale, std::string fontBundle, std::shared_ptr<IFontBundleLoader> loader);

    engine::Locale locale;
    // The content key of the language's bundle.
    std::string fontBundle;
    // None until the bundle has loaded.
    BundlePtr loadedFontBundle;
    // The one load in flight or done; dropped with the entry.
    std::optional<engine::Task<BundlePtr>> loadFontBundleTask;

    // Starts the load on the first call; every caller awaits that same load. Faults with the load's
    // failure (and a later call awaits the same failed load again).
    engine::Task<BundlePtr> PreloadFontBundle();
    // The bundle's font of that type and kind, loading the bundle first when needed.
    engine::Task<TextFontAssetPtr> GetFontAsset(LocalizationFontBundle::LocalizationFontType type, bool isWorldSpace);

    // The comparison of the two locales' codes.
    int CompareTo(const LocalizationEntry& other) const;

private:
    std::shared_ptr<IFontBundleLoader> loader_;
};
