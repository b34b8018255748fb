/*
 * Connects an AlertDialogViewModel with the elements of the dialog template. SetModel stores the
 * model and subscribes handlers that copy its values into texts, colours and visibility. In the
 * other direction, taps are published on the model's channels, and the owner can have the typed
 * text checked against the model's expression. Opening and closing go through the view manager,
 * while a click on a link in the content leads to the in-app browser.
 */
#include "foundation/views/AlertDialogView.h"

#include "engine/base/Log.h"
#include "engine/ui/Image.h"
#include "foundation/views/InAppBrowser.h"
#include "foundation/views/ViewManager.h"

#include <fmt/format.h>

#include <stdexcept>

// The tap methods and the input check fetch the model through here, so using them too early fails
// with an exception and not with a null access.
const std::shared_ptr<AlertDialogViewModel>& AlertDialogView::model() const {
    if (!pModel) throw std::invalid_argument("Value cannot be null. (Parameter 'model')");
    return pModel;
}

void AlertDialogView::SetModel(std::shared_ptr<AlertDialogViewModel> model) {
    // The model must be stored first, since SetupBinding reads it and returns without binding when
    // it is null. Subscriptions last as long as the dialog, so a second model would be bound in
    // addition to the first.
    pModel = std::move(model);
    UpdateView();
    SetupBinding();
}

void AlertDialogView::UpdateView() {
    if (inputField) inputField->SetContentType(engine::ui::InputField::ContentType::EmailAddress);
}

void AlertDialogView::SetupBinding() {
    if (!pModel) return;
    AlertDialogViewModel& m = *pModel;
    // The handlers capture this, so each subscription is tied to the dialog's destruction and
    // cannot outlive it.
    engine::CancellationToken lifetime = destroyCancellationToken();
    auto bind = [&](const auto& property, auto handler) { property.Subscribe(std::move(handler)).AddTo(lifetime); };

    // A missing or empty title keeps the text already in the template, and the content does the
    // same. The button texts below treat a missing value differently.
    bind(m.title, [this](const AlertDialogViewModel::Text& value) {
        if (value && !value->empty() && titleText) titleText->SetText(*value);
    });
    bind(m.content, [this](const AlertDialogViewModel::Text& value) {
        if (value && !value->empty() && contentText) contentText->SetText(*value);
    });
    // No value hides the whole button, while an empty string keeps it visible with a blank label.
    bind(m.leftButtonText, [this](const AlertDialogViewModel::Text& value) {
        if (leftButton) leftButton->gameObject().SetActive(value.has_value());
        if (leftButtonText) leftButtonText->SetText(value.value_or(""));
    });
    // Without a right label nothing is bound here, and the right button stays as the template has
    // it.
    if (rightButtonText) {
        bind(m.rightButtonText, [this](const AlertDialogViewModel::Text& value) {
            if (rightButton) rightButton->gameObject().SetActive(value.has_value());
            if (rightButtonText) rightButtonText->SetText(value.value_or(""));
        });
    }
    bind(m.leftButtonTextColor, [this](const Color32& color) {
        if (leftButtonText) leftButtonText->SetColor(color.ToVec4());
    });
    bind(m.rightButtonTextColor, [this](const Color32& color) {
        if (rightButtonText) rightButtonText->SetColor(color.ToVec4());
    });
    // The remaining bindings concern the input field. Their handlers test it again, because they
    // run later and the field may be gone by then.
    if (!inputField) return;
    bind(m.inputFieldPlaceholderText, [this](const AlertDialogViewModel::Text& value) {
        if (!inputField) return;
        inputField->gameObject().SetActive(value.has_value());
        // The placeholder may be another kind of graphic, or none; the cast then gives null and
        // the text is skipped.
        if (auto* placeholder = dynamic_cast<engine::ui::Text*>(inputField->placeholder())) {
            placeholder->SetText(value.value_or(""));
        }
    });
    bind(m.inputFieldText, [this](const AlertDialogViewModel::Text& value) {
        if (!inputField) return;
        inputField->gameObject().SetActive(value.has_value());
        inputField->SetText(value.value_or(""));
    });
    // Any edit returns the field to its valid look without checking the text, so a red background
    // lasts until the user types again.
    inputField->onValueChanged.Subscribe([this](const std::string&) { UpdateInputFieldStyle(true); }).AddTo(lifetime);
}

void AlertDialogView::OnTapLeftButton() { model()->onTapLeftButton.Publish({}); }

void AlertDialogView::OnTapRightButton() { model()->onTapRightButton.Publish({}); }

bool AlertDialogView::IsInputTextValid() const {
    const std::optional<std::regex>& regex = model()->inputFieldRegex.Value();
    if (!regex) return true;
    // Without an input field the expression is tried on an empty string, so the result depends on
    // whether it accepts one.
    std::string text = inputField ? inputField->text() : std::string();
    // A search accepts a match inside longer text: [0-9] accepts "ab1". An expression meant for
    // the whole text needs ^ and $.
    return std::regex_search(text, *regex);
}

void AlertDialogView::UpdateInputFieldStyle(bool isValid) {
    if (!inputField) return;
    // The image on the field's own object comes first; the field's target graphic is the fallback,
    // and with neither no colour is set.
    engine::ui::Graphic* background = inputField->GetComponent<engine::ui::Image>();
    if (!background) background = inputField->targetGraphic();
    if (background) background->SetColor(isValid ? kValidInputColor : kInvalidInputColor);
}

bool AlertDialogView::ValidateInputText() {
    bool valid = IsInputTextValid();
    UpdateInputFieldStyle(valid);
    return valid;
}

// A null parent is allowed and ends like a parent without a manager: a warning and a null result,
// which callers have to check.
engine::Task<AlertDialogView*> AlertDialogView::Open(View* parentView, std::shared_ptr<AlertDialogViewModel> viewModel) {
    ViewManager* manager = parentView ? parentView->GetParentViewManager() : nullptr;
    if (!manager) {
        engine::LogWarning(fmt::format("AlertDialogView: {} has no view manager; the dialog is not opened",
                                       parentView ? parentView->gameObject().name() : std::string("no view")));
        co_return nullptr;
    }
    co_return co_await manager->OpenAlertDialog(std::move(viewModel), false);
}

engine::Task<void> AlertDialogView::Close() {
    ViewManager* manager = GetParentViewManager();
    if (!manager) co_return;
    engine::LogInfo(kClosingLog);
    // Nothing of this object is used after the wait, so it may be destroyed while closing.
    co_await manager->CloseView(this);
}

void AlertDialogView::OnPointerClick(engine::ui::PointerEventData& eventData) {
    if (!contentText) return;
    int index = contentText->FindIntersectingLink(eventData.position);
    // A negative index means that the click hit no link. This test must come before the cast to
    // size_t, which would turn it into a huge number.
    if (index < 0) return;
    std::vector<engine::ui::TextLinkInfo> links = contentText->links();
    if (index < static_cast<int>(links.size())) InAppBrowser::OpenUrl(links[static_cast<size_t>(index)].linkId);
}
