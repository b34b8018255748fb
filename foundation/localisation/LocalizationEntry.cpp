/*
 * Ties a language to its font bundle and keeps the load as a stored task, which later calls await
 * instead of asking the loader again. GetFontAsset goes through PreloadFontBundle only while
 * loadedFontBundle is empty.
 */
#include "foundation/localisation/LocalizationEntry.h"

#include <stdexcept>

LocalizationEntry::LocalizationEntry(engine::Locale locale, std::string fontBundle,
                                     std::shared_ptr<IFontBundleLoader> loader)
    : locale(std::move(locale)), fontBundle(std::move(fontBundle)), loader_(std::move(loader)) {}

engine::Task<LocalizationEntry::BundlePtr> LocalizationEntry::PreloadFontBundle() {
    // Held in the coroutine so the entry outlives the await; the entry must already be owned by a
    // shared_ptr.
    std::shared_ptr<LocalizationEntry> self = shared_from_this();
    if (!loadFontBundleTask) {
        // A missing loader is stored as a failed load, so callers see it like any other failure.
        if (!loader_) {
            loadFontBundleTask = engine::Task<BundlePtr>::FromException(
                std::make_exception_ptr(std::runtime_error("no font bundle loader for " + locale.ToString())));
        } else {
            loadFontBundleTask = loader_->LoadFontBundle(fontBundle);
        }
    }
    engine::Task<BundlePtr> load = *loadFontBundleTask;
    BundlePtr bundle = co_await load;
    // An empty result counts as a failure, and loadedFontBundle stays unset.
    if (!bundle) throw std::runtime_error("font bundle '" + self->fontBundle + "' is empty");
    self->loadedFontBundle = bundle;
    co_return bundle;
}

engine::Task<TextFontAssetPtr> LocalizationEntry::GetFontAsset(LocalizationFontBundle::LocalizationFontType type,
                                                               bool isWorldSpace) {
    std::shared_ptr<LocalizationEntry> self = shared_from_this();
    BundlePtr bundle = self->loadedFontBundle;
    if (!bundle) {
        engine::Task<BundlePtr> preload = self->PreloadFontBundle();
        bundle = co_await preload;
    }
    co_return bundle->GetFontAsset(type, isWorldSpace);
}

int LocalizationEntry::CompareTo(const LocalizationEntry& other) const {
    int order = locale.Code().compare(other.locale.Code());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
