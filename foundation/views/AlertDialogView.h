#pragma once

#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/IEventSystemHandler.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "foundation/views/AlertDialogViewModel.h"
#include "foundation/views/View.h"

#include <glm/glm.hpp>

#include <memory>

// The generic two-button dialog, filled from an AlertDialogViewModel. An ordinary view on a view
// manager's stack: opened with ViewManager::OpenAlertDialog or Open, closed with Close, usually
// from a button action. A tap does not close it; the model's action decides. Main thread.
class AlertDialogView : public View, public engine::ui::IPointerClickHandler {
public:
    static constexpr const char* kClosingLog = "Closing";
    static constexpr glm::vec4 kValidInputColor{1.0f, 1.0f, 1.0f, 0.3f};
    static constexpr glm::vec4 kInvalidInputColor{208.0f / 255.0f, 2.0f / 255.0f, 27.0f / 255.0f, 0.3f};

    // Set in the dialog template. The input field and the right text are optional.
    engine::Ref<engine::ui::Text> titleText;
    engine::Ref<engine::ui::Text> contentText;
    engine::Ref<engine::ui::InputField> inputField;
    engine::Ref<engine::ui::Button> leftButton;
    engine::Ref<engine::ui::Button> rightButton;
    engine::Ref<engine::ui::Text> leftButtonText;
    engine::Ref<engine::ui::Text> rightButtonText;

    // Throws std::invalid_argument before a model was assigned.
    const std::shared_ptr<AlertDialogViewModel>& model() const;
    // Stores the model, then UpdateView and SetupBinding. Given once, right after instantiation.
    void SetModel(std::shared_ptr<AlertDialogViewModel> model);

    // An input field takes e-mail addresses.
    void UpdateView();
    // Binds the model's values to the template's elements until this dialog is destroyed.
    void SetupBinding();
    // Publish on the model's tap channels (which call its actions); the template wires them to the
    // buttons' clicks.
    void OnTapLeftButton();
    void OnTapRightButton();
    // True without a regular expression; otherwise whether it matches anywhere in the field's text.
    bool IsInputTextValid() const;
    // The input field's background: translucent white when valid, translucent red when not.
    void UpdateInputFieldStyle(bool isValid);
    // IsInputTextValid, shown by UpdateInputFieldStyle; for the owner before accepting the input.
    bool ValidateInputText();

    // Opens a normal dialog on the parent view's manager; none when it has no manager.
    static engine::Task<AlertDialogView*> Open(View* parentView, std::shared_ptr<AlertDialogViewModel> viewModel);
    // Closes this dialog through its manager (animated); nothing when it has none.
    engine::Task<void> Close();

    // A click on a link of the content text opens the link's address in the in-app browser.
    void OnPointerClick(engine::ui::PointerEventData& eventData) override;

private:
    std::shared_ptr<AlertDialogViewModel> pModel;
};
