/*
 * Holds the values an alert dialog shows and the two actions its buttons run, with factories for
 * ready-made alerts. The constructor stores texts and colours and subscribes each action to its
 * tap channel, so a tap published by the view ends in the action. The factories go through
 * TwoButtons, which leaves out the input field, and differ in their texts and in which buttons
 * they offer. A missing text is meaningful, as the view hides a button that has none.
 */
#include "foundation/views/AlertDialogViewModel.h"

#include "foundation/localisation/LocalizedStringKey.h"

#include <fmt/format.h>

namespace {

// The video alerts use these fixed English texts, while the permission and end game alerts look
// theirs up by localisation key.
constexpr const char* kVideoDownloadedTitle = "Video downloaded";
constexpr const char* kVideoDownloadedContent = "You can find it in your Gallery";
constexpr const char* kConfirm = "Confirm";
constexpr const char* kUnableToDownloadTitle = "Unable to download";
// The braces take the required space as a number. They must stay a single placeholder, since
// NotEnoughSpaceAlert passes one argument.
constexpr const char* kNotEnoughSpaceContent =
    "Your device doesn't have enough space to download the videos, you need at least {}MB space.";
constexpr const char* kVideoDeleteTitle = "Are you sure you want to delete this video?";
constexpr const char* kVideoDeleteContent = "You can turn off highlight video saving under settings";
constexpr const char* kCancel = "Cancel";
constexpr const char* kDelete = "Delete";

// Shortens the long constructor call for alerts without text input. An alert with a single button
// passes std::nullopt as its right text.
std::shared_ptr<AlertDialogViewModel> TwoButtons(AlertDialogViewModel::Text title, AlertDialogViewModel::Text content,
                                                 AlertDialogViewModel::Text left, AlertDialogViewModel::Text right,
                                                 AlertDialogViewModel::Action onLeft, AlertDialogViewModel::Action onRight,
                                                 std::optional<Color32> rightColor = std::nullopt) {
    // The constructor has many neighbouring parameters of the same type, so order matters: the
    // first three empty values are the input text, its placeholder and its expression, and the
    // later one is the left text colour.
    return std::make_shared<AlertDialogViewModel>(std::move(title), std::move(content), std::nullopt, std::nullopt,
                                                  std::nullopt, std::move(left), std::move(right), std::nullopt,
                                                  rightColor, std::move(onLeft), std::move(onRight));
}

}  // namespace

// Texts stay optional because their absence tells the view something. Colours always get a value:
// a missing one becomes white, so the view can apply it without a test.
AlertDialogViewModel::AlertDialogViewModel(Text title_, Text content_, Text inputFieldText_,
                                           Text inputFieldPlaceholderText_,
                                           std::optional<std::regex> inputFieldRegex_, Text leftButtonText_,
                                           Text rightButtonText_, std::optional<Color32> leftButtonTextColor_,
                                           std::optional<Color32> rightButtonTextColor_, Action onTapLeftButton_,
                                           Action onTapRightButton_)
    : title(std::move(title_)),
      content(std::move(content_)),
      leftButtonText(std::move(leftButtonText_)),
      rightButtonText(std::move(rightButtonText_)),
      leftButtonTextColor(leftButtonTextColor_.value_or(Color32::White())),
      rightButtonTextColor(rightButtonTextColor_.value_or(Color32::White())),
      inputFieldText(std::move(inputFieldText_)),
      inputFieldPlaceholderText(std::move(inputFieldPlaceholderText_)),
      inputFieldRegex(std::move(inputFieldRegex_)) {
    // Tied to `token`, which this model leaves unset: they live as long as the channels.
    onTapLeftButton.Subscribe(
        [action = std::move(onTapLeftButton_)](const EmptyMessage&) {
            // An action may be empty, as the right one of a single-button alert is; a tap on it
            // then does nothing. The action was moved into this handler, which holds it from then
            // on.
            if (action) action();
        },
        token);
    onTapRightButton.Subscribe(
        [action = std::move(onTapRightButton_)](const EmptyMessage&) {
            if (action) action();
        },
        token);
}

std::shared_ptr<AlertDialogViewModel> AlertDialogViewModel::GrantCameraPermissionAlert(Action onTapNotNow,
                                                                                       Action onTapSettings) {
    // The strings are looked up when the alert is made and kept as plain text, so an alert already
    // created does not follow a later change of language.
    return TwoButtons(LocalizedStringKey::ALERT_CAMERA_PERMISSION_TITLE.GetLocalizedString(),
                      LocalizedStringKey::ALERT_CAMERA_PERMISSION_CONTENT.GetLocalizedString(),
                      LocalizedStringKey::BUTTON_NOT_NOW.GetLocalizedString(),
                      LocalizedStringKey::BUTTON_GO_TO_SETTINGS.GetLocalizedString(), std::move(onTapNotNow),
                      std::move(onTapSettings));
}

std::shared_ptr<AlertDialogViewModel> AlertDialogViewModel::GrantGalleryPermissionAlert(Action onTapNotNow,
                                                                                        Action onTapSettings) {
    // Differs from the camera alert in title and content; the button keys are the same, with
    // settings on the right.
    return TwoButtons(LocalizedStringKey::ALERT_GALLERY_PERMISSIONS_TITLE.GetLocalizedString(),
                      LocalizedStringKey::ALERT_GALLERY_PERMISSIONS_CONTENT.GetLocalizedString(),
                      LocalizedStringKey::BUTTON_NOT_NOW.GetLocalizedString(),
                      LocalizedStringKey::BUTTON_GO_TO_SETTINGS.GetLocalizedString(), std::move(onTapNotNow),
                      std::move(onTapSettings));
}

std::shared_ptr<AlertDialogViewModel> AlertDialogViewModel::BazaarPartyEndGameAlert(Action onTapLeftButton_,
                                                                                     Action onTapRightButton_) {
    // The left button carries the OK text and the right one the stay text, so the first action
    // belongs to OK and the second to staying. Swapping the texts means swapping the actions too.
    return TwoButtons(LocalizedStringKey::ALERT_END_GAME_TITLE.GetLocalizedString(),
                      LocalizedStringKey::ALERT_END_GAME_CONTENT.GetLocalizedString(),
                      LocalizedStringKey::BUTTON_OK.GetLocalizedString(),
                      LocalizedStringKey::BUTTON_STAY.GetLocalizedString(), std::move(onTapLeftButton_),
                      std::move(onTapRightButton_));
}

std::shared_ptr<AlertDialogViewModel> AlertDialogViewModel::VideoDownloadAlert(Action onTapLeftButton_) {
    // No right text hides the right button, so its action can be left empty and the confirm button
    // on the left is the one to tap.
    return TwoButtons(kVideoDownloadedTitle, kVideoDownloadedContent, kConfirm, std::nullopt,
                      std::move(onTapLeftButton_), {});
}

std::shared_ptr<AlertDialogViewModel> AlertDialogViewModel::NotEnoughSpaceAlert(Action onTapLeftButton_,
                                                                                int requiredSpace) {
    // fmt::runtime moves the check of the format to run time, so a text that does not fit its
    // argument throws while the alert is being made. The number is inserted as it stands and must
    // already be in MB: 250 gives "at least 250MB space."
    return TwoButtons(kUnableToDownloadTitle, fmt::format(fmt::runtime(kNotEnoughSpaceContent), requiredSpace),
                      kConfirm, std::nullopt, std::move(onTapLeftButton_), {});
}

std::shared_ptr<AlertDialogViewModel> AlertDialogViewModel::VideoDeleteAlert(Action onTapCancel, Action onTapDelete) {
    // White is also what the constructor uses when no colour is given, so naming it here does not
    // change the look. The delete action sits on the right and cancel on the left.
    return TwoButtons(kVideoDeleteTitle, kVideoDeleteContent, kCancel, kDelete, std::move(onTapCancel),
                      std::move(onTapDelete), Color32::White());
}
