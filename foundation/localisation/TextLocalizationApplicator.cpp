/*
 * Feeds one text element from two sources. A new settings value runs UpdateAll, which sets font,
 * spacing and then text; a string or argument change arrives through the inherited `updateString`
 * event and sets the text alone. OnStarted finds and caches the element before subscribing,
 * because the current settings may be delivered at once. Fetching a font can suspend, so the code
 * after each wait checks for destruction before it touches members.
 */
#include "foundation/localisation/TextLocalizationApplicator.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace {

// An exception_ptr can be read only by rethrowing it, and `error` must not be null.
std::string TextLocalizationApplicatorDescribe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

void TextLocalizationApplicator::OnStarted() {
    textDisplay = gameObject().GetComponent<ILocalizedTextTarget>();
    if (textDisplay) CacheCurrentSettings(*textDisplay);
    // Stored before the subscription below, so that the first UpdateAll already formats with them.
    if (!arguments.empty()) ApplyArguments();
    updateTextHandle_ = updateString.Add([this](const std::string& text) { UpdateText(text); });
    if (LocalizationManager* manager = LocalizationManager::Instance()) {
        settingsSubscription_ = manager->currentSettings.Subscribe(
            [self = engine::Ref<TextLocalizationApplicator>(this)](const LocalizationManager::TextSettingsPtr& settings) {
                if (self && settings) self->UpdateAll(settings).Forget("TextLocalizationApplicator.UpdateAll");
            });
    }
}

void TextLocalizationApplicator::OnActivated() {
    LocalizedStringComponent::OnActivated();
    // Picks up edits made to the public `arguments` while inactive. The base activation has
    // already refreshed with the previously stored ones, so this refreshes a second time.
    if (HasString() && !arguments.empty()) ApplyArguments();
}

void TextLocalizationApplicator::OnDestroyed() {
    settingsSubscription_.Dispose();
    if (updateTextHandle_ != 0) updateString.Remove(updateTextHandle_);
}

void TextLocalizationApplicator::ApplyArguments() {
    std::vector<engine::FormatArgument> values(arguments.begin(), arguments.end());
    SetStringArguments(std::move(values));
}

void TextLocalizationApplicator::CacheCurrentSettings(ILocalizedTextTarget& text) {
    TextFontAssetPtr font = text.fontAsset();
    if (!font) return;
    lastFontAssetHash = font->GetHashCode();
    defaultFontCustomizationData = text.spacing();
}

engine::Task<void> TextLocalizationApplicator::UpdateAll(LocalizationManager::TextSettingsPtr textSettings) {
    // Taken before the wait, since afterwards the object may be gone and only this local copy can
    // tell.
    engine::CancellationToken alive = destroyCancellationToken();
    try {
        engine::Task<void> font = UpdateFont(textSettings);
        co_await font;
    } catch (...) {
        // The log line needs the game object's path, so a failure after destruction is dropped
        // silently. Either way the update ends here and the text is not set.
        if (!alive.IsCancellationRequested()) {
            engine::LogError("TextLocalizationApplicator: font of " + gameObject().GetSceneObjectPath() +
                             " not updated: " + TextLocalizationApplicatorDescribe(std::current_exception()));
        }
        co_return;
    }
    if (alive.IsCancellationRequested()) co_return;
    // Sets the element directly, so other `updateString` listeners are not raised by a settings
    // change.
    if (HasString()) UpdateText(GetLocalizedString());
}

engine::Task<void> TextLocalizationApplicator::UpdateFont(LocalizationManager::TextSettingsPtr textSettings) {
    if (!textDisplay || !textSettings || !textSettings->LocalizationEntry) co_return;
    engine::CancellationToken alive = destroyCancellationToken();
    engine::Task<TextFontAssetPtr> fetch = textSettings->LocalizationEntry->GetFontAsset(fontType, isWorldSpace_);
    TextFontAssetPtr font = co_await fetch;
    // The token is tested first, so `textDisplay` is not read on a destroyed object.
    if (alive.IsCancellationRequested() || !textDisplay) co_return;
    // Caught and logged by UpdateAll; the element keeps its present font.
    if (!font) throw std::runtime_error("the bundle has no font for this style");
    textDisplay->SetFontAsset(font);
    std::optional<FontCustomizationConfig> config;
    if (textSettings->FontCustomizationDataGetter) config = textSettings->FontCustomizationDataGetter(font->name());
    UpdateFontSettingsIfNeeded(*textDisplay, config ? config->fontSettings : defaultFontCustomizationData);
}

void TextLocalizationApplicator::UpdateText(const std::string& text) {
    if (textDisplay) textDisplay->SetText(text);
}

void TextLocalizationApplicator::UpdateFontSettingsIfNeeded(ILocalizedTextTarget& target,
                                                            const FontCustomizationConfig::FontCustomizationData& spacing) {
    TextFontAssetPtr font = target.fontAsset();
    int32_t hash = font ? font->GetHashCode() : 0;
    // The same font as last time leaves spacing and mesh untouched; a missing font counts as hash
    // 0.
    if (hash == lastFontAssetHash) return;
    target.SetSpacing(spacing);
    lastFontAssetHash = hash;
    target.ForceMeshUpdate();
}
