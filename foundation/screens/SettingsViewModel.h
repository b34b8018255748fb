#pragma once

#include "engine/reactive/ReactiveProperty.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/ViewModel.h"

#include <optional>
#include <string>

// The settings screen's data. `saveVideo` and `selectedLocale` start from the preferences; every
// value goes out as the analytics user property ("save_video", "locale"). The locale is stored at
// every value; the save-video switch is stored only when it changes, so the first value (which the
// build-wide switch may have forced off) never overwrites the player's stored choice. The
// subscriptions last as long as the model. Main thread.
class SettingsViewModel : public ViewModel {
public:
    AsyncMessageBroker<EmptyMessage> onTapClose;
    AsyncMessageBroker<EmptyMessage> onTapWatchVideo;
    AsyncMessageBroker<EmptyMessage> onTapTVHelp;
    engine::ReactiveProperty<bool> saveVideo;
    engine::ReactiveProperty<std::string> selectedLocale;

    SettingsViewModel();

private:
    std::optional<bool> lastSaveVideo_;
};
