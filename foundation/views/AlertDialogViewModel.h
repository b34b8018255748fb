#pragma once

#include "engine/reactive/ReactiveProperty.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/Color32.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/ViewModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>

// The data of the two-button dialog. A string of none hides what it fills (a button, the input
// field); an empty string is present. A tap is published on the tap channel, which also calls
// the action the model was built with. Main thread.
class AlertDialogViewModel : public ViewModel {
public:
    using Text = std::optional<std::string>;
    using Action = std::function<void()>;

    engine::ReactiveProperty<Text> title;
    engine::ReactiveProperty<Text> content;
    engine::ReactiveProperty<Text> leftButtonText;
    engine::ReactiveProperty<Text> rightButtonText;
    engine::ReactiveProperty<Color32> leftButtonTextColor;
    engine::ReactiveProperty<Color32> rightButtonTextColor;
    engine::ReactiveProperty<Text> inputFieldText;
    engine::ReactiveProperty<Text> inputFieldPlaceholderText;
    engine::ReactiveProperty<std::optional<std::regex>> inputFieldRegex;

    AsyncMessageBroker<EmptyMessage> onTapLeftButton;
    AsyncMessageBroker<EmptyMessage> onTapRightButton;

    // Colours default to white. The actions are called on every tap of their button, for as long
    // as the model lives.
    AlertDialogViewModel(Text title, Text content, Text inputFieldText, Text inputFieldPlaceholderText,
                         std::optional<std::regex> inputFieldRegex, Text leftButtonText, Text rightButtonText,
                         std::optional<Color32> leftButtonTextColor = std::nullopt,
                         std::optional<Color32> rightButtonTextColor = std::nullopt,
                         Action onTapLeftButton = {}, Action onTapRightButton = {});
    AlertDialogViewModel(const AlertDialogViewModel&) = delete;
    AlertDialogViewModel& operator=(const AlertDialogViewModel&) = delete;

    // Ready-made dialogs; localised texts are looked up once, when the factory runs.
    static std::shared_ptr<AlertDialogViewModel> GrantCameraPermissionAlert(Action onTapNotNow, Action onTapSettings);
    static std::shared_ptr<AlertDialogViewModel> GrantGalleryPermissionAlert(Action onTapNotNow, Action onTapSettings);
    static std::shared_ptr<AlertDialogViewModel> BazaarPartyEndGameAlert(Action onTapLeftButton, Action onTapRightButton);
    static std::shared_ptr<AlertDialogViewModel> VideoDownloadAlert(Action onTapLeftButton);
    // `requiredSpace` in megabytes.
    static std::shared_ptr<AlertDialogViewModel> NotEnoughSpaceAlert(Action onTapLeftButton, int requiredSpace);
    static std::shared_ptr<AlertDialogViewModel> VideoDeleteAlert(Action onTapCancel, Action onTapDelete);
};
