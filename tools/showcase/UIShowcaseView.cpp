/*
 * Grows copies of a hero tile until they fill the view, and opens two sample dialogs. At start the
 * tile's button is connected to the tap handler, which builds a copy from the template, lays it
 * over the tile and starts the tweens. Each copy's own button removes it again. The dialog
 * functions build a model first and learn of the dialog only after waiting, so the model's
 * callbacks reach it through a shared slot. Callbacks that may run later hold references and check
 * them before use.
 */
#include "tools/showcase/UIShowcaseView.h"

#include "engine/anim/Tweens.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/logging/Logger.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/AlertDialogViewModel.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace Fizzmoor::Common {

namespace {

using engine::ui::RectTransform;

std::string JsonOf(glm::vec3 v) { return nlohmann::json{{"x", v.x}, {"y", v.y}, {"z", v.z}}.dump(); }
std::string JsonOf(glm::vec2 v) { return nlohmann::json{{"x", v.x}, {"y", v.y}}.dump(); }

// Looks at direct children only and stops at the first one with the name. The result is null if
// there is no such child or it has no text element, and the caller then skips the title's tweens.
engine::ui::Text* TitleOf(engine::GameObject& tile) {
    for (engine::Transform* child : tile.transform().children()) {
        if (child->gameObject().name() == "Title") return child->gameObject().GetComponent<engine::ui::Text>();
    }
    return nullptr;
}

// Where an opened dialog is kept for the buttons that close it.
using DialogSlot = std::shared_ptr<engine::Ref<AlertDialogView>>;

// Does nothing while the slot is still empty or once its dialog is gone. The closing task is not
// waited for.
void CloseDialog(const DialogSlot& slot) {
    if (AlertDialogView* dialog = slot->get()) dialog->Close().Forget("showcase dialog close");
}

}  // namespace

void UIShowcaseView::OnStarted() { SetupHeroActivityTile(); }

void UIShowcaseView::SetupHeroActivityTile() {
    // The view's own object is the area a copy grows to.
    parentRect_ = &gameObject();
    engine::GameObject* tile = heroActivityTile.get();
    if (!tile) return;
    engine::ui::Button* button = tile->GetComponent<engine::ui::Button>();
    if (!button) return;
    // The button may be clicked after the view is gone, so the handler holds a checked reference
    // instead of a bare pointer.
    engine::Ref<UIShowcaseView> self(this);
    button->onClick.Add([self] {
        if (UIShowcaseView* view = self.get()) view->OnTapHeroTile();
    });
}

void UIShowcaseView::OnTapHeroTile() {
    engine::GameObject* tile = heroActivityTile.get();
    engine::GameObject* parent = parentRect_.get();
    if (!tile || !parent || !heroActivityTileTemplate.build) return;
    engine::GameObject& copy = engine::Instantiate(heroActivityTileTemplate, &gameObject());
    RectTransform& rect = RectTransform::Of(copy);
    // With both anchors on one point, the size delta is the copy's actual size. That point is the
    // middle of the parent's left edge, and anchored positions are measured from it.
    rect.SetAnchorMin({0.0f, 0.5f});
    rect.SetAnchorMax({0.0f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    const glm::vec3 at = tile->transform().position();
    // Takes x and y from the tile's world position and sets z to 0, so the copy starts exactly
    // where the tile is seen.
    copy.transform().SetPosition({at.x, at.y, 0.0f});
    engine::LogInfo(JsonOf(copy.transform().position()));
    engine::LogInfo(JsonOf(rect.anchoredPosition()));
    engine::LogInfo(std::to_string(rect.rect().width));
    engine::LogInfo(std::to_string(rect.rect().height));

    const engine::ui::Rect parentRect = RectTransform::Of(*parent).rect();
    engine::Ref<engine::GameObject> copyRef(&copy);
    RectTransform* rectPtr = &rect;
    // The functions given to the tween hold a raw pointer into the copy, so it must not run past
    // the copy's life; the copy is passed along with it.
    engine::Tweens::To<glm::vec2>([rectPtr] { return rectPtr->sizeDelta(); }, [rectPtr](glm::vec2 v) { rectPtr->SetSizeDelta(v); },
                                  glm::vec2(parentRect.width, parentRect.height), kGrowDuration, &copy)
        ->SetEase(engine::Ease::OutCubic);
    // Half the width from the left edge is the parent's centre: with a parent of 1920 by 1080 the
    // copy ends at (960, 0) with size (1920, 1080).
    engine::Tweens::To<glm::vec2>([rectPtr] { return rectPtr->anchoredPosition(); },
                                  [rectPtr](glm::vec2 v) { rectPtr->SetAnchoredPosition(v); },
                                  glm::vec2(parentRect.width * 0.5f, 0.0f), kGrowDuration, &copy)
        ->SetEase(engine::Ease::OutCubic);
    if (engine::ui::Text* title = TitleOf(copy)) {
        engine::Tweens::To<float>([title] { return title->fontSize(); }, [title](float v) { title->SetFontSize(v); }, 150.0f,
                                  kGrowDuration, title)
            ->SetEase(engine::Ease::OutCubic);
        // A UI element's local position is its anchored position.
        RectTransform* titleRect = &RectTransform::Of(title->gameObject());
        // Only y is driven; x is read again at each step and so keeps its value.
        engine::Tweens::To<float>([titleRect] { return titleRect->anchoredPosition().y; },
                                  [titleRect](float y) { titleRect->SetAnchoredPosition({titleRect->anchoredPosition().x, y}); },
                                  300.0f, kGrowDuration, title)
            ->SetEase(engine::Ease::OutCubic);
        engine::Tweens::Color(
            title, [title] { return title->color(); }, [title](glm::vec4 v) { title->SetColor(v); }, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f),
            kGrowDuration)
            ->SetEase(engine::Ease::OutCubic);
    }
    // The copy comes from the template, so it does not carry the tile's click handler. A click on
    // it removes it and makes no further copy.
    if (engine::ui::Button* button = copy.GetComponent<engine::ui::Button>()) {
        button->onClick.Add([copyRef] {
            if (engine::GameObject* object = copyRef.get()) engine::Destroy(object);
        });
    }
    // Adding at the end keeps the oldest first. A removed copy keeps its entry, which
    // heroTileCopies passes over.
    copies_.push_back(copyRef);
}

std::vector<engine::GameObject*> UIShowcaseView::heroTileCopies() const {
    std::vector<engine::GameObject*> alive;
    for (const auto& copy : copies_) {
        // An object marked for destruction can still be reached for a while, so the mark is
        // checked as well as the reference.
        if (engine::GameObject* object = copy.get(); object && !object->IsDestroying()) alive.push_back(object);
    }
    return alive;
}

void UIShowcaseView::OnTapOpenAlertDialog() { OpenTestAlertDialog().Forget("showcase alert dialog"); }

void UIShowcaseView::OnTapOpenInputPromptDialog() { OpenTestInputPromptDialog().Forget("showcase input prompt"); }

engine::Task<void> UIShowcaseView::OpenTestAlertDialog() {
    engine::Ref<UIShowcaseView> self(this);
    auto slot = std::make_shared<engine::Ref<AlertDialogView>>();
    // The callbacks are made before the dialog exists, so they share a slot that is filled once
    // the dialog has opened. Both answers just close it.
    auto model = std::make_shared<AlertDialogViewModel>("a", "b", "c", "d", std::nullopt, std::nullopt, std::nullopt,
                                                        std::nullopt, std::nullopt, [slot] { CloseDialog(slot); },
                                                        [slot] { CloseDialog(slot); });
    AlertDialogView* dialog = co_await AlertDialogView::Open(this, model);
    *slot = dialog;
    // The view may have gone while the dialog was opening, so it is checked before its member is
    // written.
    if (UIShowcaseView* view = self.get()) view->openedDialog = dialog;
}

engine::Task<void> UIShowcaseView::OpenTestInputPromptDialog() {
    engine::Ref<UIShowcaseView> self(this);
    auto slot = std::make_shared<engine::Ref<AlertDialogView>>();
    // Serves both buttons. The text has to be read before the dialog closes; typing abc logs
    // "Input = abc", and a missing dialog or field logs an empty input.
    auto logAndClose = [slot] {
        AlertDialogView* dialog = slot->get();
        engine::ui::InputField* field = dialog ? dialog->inputField.get() : nullptr;
        Logger::Log("Input = " + (field ? field->text() : std::string()));
        CloseDialog(slot);
    };
    auto model = std::make_shared<AlertDialogViewModel>("title", "content", "", "Enter text ...", std::nullopt, "left", "right",
                                                        std::nullopt, std::nullopt, logAndClose, logAndClose);
    AlertDialogView* dialog = co_await AlertDialogView::Open(this, model);
    *slot = dialog;
    if (UIShowcaseView* view = self.get()) view->openedDialog = dialog;
}

}  // namespace Fizzmoor::Common
