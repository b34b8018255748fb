/*
 * Seeds both properties from the preferences, then hangs one subscription on each that reports
 * values to analytics and writes them back to storage.
 */
#include "foundation/screens/SettingsViewModel.h"

#include "foundation/analytics/AnalyticsManager.h"
#include "foundation/storage/PlayerPrefsStore.h"

SettingsViewModel::SettingsViewModel()
    : saveVideo(PlayerPrefsStore::saveSession()), selectedLocale(PlayerPrefsStore::selectedLocale()) {
    saveVideo
        .Subscribe([this](const bool& value) {
            // The first delivery finds no remembered value, so it stores nothing; true followed by
            // false differs and is written.
            if (lastSaveVideo_ && *lastSaveVideo_ != value) PlayerPrefsStore::SetSaveSession(value);
            lastSaveVideo_ = value;
            AnalyticsManager::shared().SetUserProperties(AnalyticsValue(nlohmann::ordered_json{{"save_video", value}}), false);
        })
        .AddTo(token);
    selectedLocale
        .Subscribe([](const std::string& code) {
            PlayerPrefsStore::SetSelectedLocale(code);
            AnalyticsManager::shared().SetUserProperties(AnalyticsValue(nlohmann::ordered_json{{"locale", code}}), false);
        })
        .AddTo(token);
}
