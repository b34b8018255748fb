/*
 * Keeps a stack of views and moves it through opens, closes and bulk closes. OpenView activates
 * and orders the view, hides what lies below, pushes it and then fades it in. CloseView checks the
 * top and pops through CloseTopView, which hands the view to HandleViewExit for its fade and
 * removal. The stack changes before the fade, so code running right after a call already sees the
 * new top. The alert, hero layer and transition helpers instantiate a template and end in
 * OpenView, while AdoptChild ties a child manager to this one's top view.
 */
#include "foundation/views/ViewManager.h"

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "foundation/config/PlatformUtils.h"
#include "foundation/util/GameDataStore.h"
#include "foundation/views/AlertDialogView.h"
#include "foundation/views/AlertDialogViewModel.h"
#include "foundation/views/HeroView.h"
#include "foundation/views/SceneTransitionView.h"
#include "foundation/views/TaskLifetime.h"
#include "platform/devicestatus/IDeviceStatus.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Shared by all managers; the function-local static is constructed on first use, so installing an
// opener early is fine.
std::function<void()>& SettingsAppOpener() {
    static std::function<void()> open;
    return open;
}

void ClearSelection(const engine::Ref<engine::ui::EventSystem>& eventSystem) {
    if (eventSystem) eventSystem->SetSelectedGameObject(nullptr);
}

void SetActive(View& view, bool active) { view.gameObject().SetActive(active); }

}  // namespace

std::vector<ViewManager::TemplateField> ViewManager::TemplateFields() const {
    // The exact type is compared, so a subclass that does not override this offers no templates
    // and GetTemplate throws for it.
    if (typeid(*this) != typeid(ViewManager)) return {};
    // Order matters: GetTemplate takes the first match with a builder, so asking for
    // AlertDialogView yields the normal template, and the wide one only when the normal one is
    // empty.
    return {{typeid(HeroView), &heroLayerTemplate},
            {typeid(AlertDialogView), &alertDialogTemplate},
            {typeid(AlertDialogView), &alertDialogTemplateWide}};
}

View* ViewManager::TopView() const {
    // Entries are weak and may outlive their views, so dead ones are skipped; a stack holding only
    // dead entries has no top.
    for (auto it = viewStack.rbegin(); it != viewStack.rend(); ++it) {
        if (View* view = it->get()) return view;
    }
    return nullptr;
}

void ViewManager::OnFrame() {
    if (!(PlatformUtils::isAndroid || PlatformUtils::isStandaloneWindows || PlatformUtils::isStandaloneMacOs ||
          PlatformUtils::isEditor)) {
        return;
    }
    if (!engine::Input::KeyDown(engine::KeyCode::Escape)) return;
    View* top = TopView();
    if (!top || !top->OnBackPressed()) return;
    // The frame does not wait for the close; the view is off the stack by the time this call
    // returns.
    CloseView(top, true).Forget("ViewManager.CloseView");
}

engine::Task<void> ViewManager::OpenView(View* targetView, bool animated) {
    if (!targetView) throw std::invalid_argument("OpenView: no view");
    engine::Ref<View> target(targetView);
    targetView->gameObject().SetActive(true);

    // Read before the push, so this is the view about to be covered.
    View* top = TopView();
    if (engine::ui::Canvas* canvas = targetView->canvas()) {
        if (!top) {
            canvas->SetSortingOrder(canvas->sortingOrder() + baseSortingOrder);
        } else if (engine::ui::Canvas* topCanvas = top->canvas()) {
            // The view's own order is replaced here: over a top at 4 it gets 5. If either view
            // lacks a canvas, no order changes.
            canvas->SetSortingOrder(topCanvas->sortingOrder() + 1);
        }
    }
    ClearSelection(eventSystem);

    if (top) {
        if (targetView->disableViewsUnderneath) {
            // Stops after the first view that itself disables those underneath, since its own
            // opening already deactivated the rest. With A, B (flag set), C on the stack, C and B
            // are deactivated and A already is.
            for (auto it = viewStack.rbegin(); it != viewStack.rend(); ++it) {
                View* below = it->get();
                if (!below) continue;
                SetActive(*below, false);
                if (below->disableViewsUnderneath) break;
            }
        }
        // Only the former top is told, whether or not it was deactivated; views further down were
        // told when they were covered.
        top->onViewHidden.Publish({});
    }

    // Pushed before the message, so a subscriber that asks for the top view gets this one.
    viewStack.push_back(target);
    targetView->onViewVisible.Publish({});

    // A subscriber to the messages above may have destroyed the view, so the weak reference is
    // tested again.
    if (!animated || !target) co_return;
    co_await TaskLifetime::AttachTo(target->StartEnterTransition(), destroyCancellationToken());
}

engine::Task<void> ViewManager::CloseView(View* view) { return CloseView(view, true); }

engine::Task<void> ViewManager::CloseView(View* view, bool animated) {
    std::string typeName = view ? engine::TypeName(*view) : std::string("null");
    if (viewStack.empty()) {
        engine::LogError(fmt::format(fmt::runtime(kStackEmptyError), typeName));
        co_return;
    }
    if (!view || viewStack.back().get() != view) {
        engine::LogError(fmt::format(fmt::runtime(kNotOnTopError), typeName));
        co_return;
    }
    // The pop happens inside this call, so TopView below already returns the view underneath. A
    // hero layer there is popped before anything is awaited, and both exits start together.
    engine::Task<void> first = CloseTopView(animated);
    engine::Task<void> second = engine::Task<void>::FromResult();
    if (dynamic_cast<HeroView*>(TopView())) second = CloseTopView(animated);
    co_await first;
    co_await second;
    // CloseTopView has already published this when it found no view left, so subscribers must
    // tolerate repeats.
    if (viewStack.empty()) allViewsAreClosed.Publish({});
}

engine::Task<void> ViewManager::CloseTopView(bool animated) {
    if (viewStack.empty()) co_return;
    engine::Ref<View> closing = viewStack.back();
    viewStack.pop_back();
    // Without animation the view is destroyed or deactivated before the loop below runs; with it,
    // the fade continues while the views underneath are already active again.
    if (View* view = closing.get()) HandleViewExit(view, animated).Forget("ViewManager.HandleViewExit");

    // Mirrors the walk in OpenView, whatever the closed view's own flag was. With A, B (flag set),
    // C left, C and B are activated and A stays inactive under B.
    for (auto it = viewStack.rbegin(); it != viewStack.rend(); ++it) {
        View* below = it->get();
        if (!below) continue;
        SetActive(*below, true);
        if (below->disableViewsUnderneath) break;
    }

    if (View* top = TopView()) {
        top->onViewVisible.Publish({});
    } else {
        allViewsAreClosed.Publish({});
    }
}

engine::Task<void> ViewManager::HandleViewExit(View* view, bool animated) {
    engine::Ref<View> target(view);
    // A fade cut short (the view or this manager is gone) or failed ends this task the same way,
    // leaving the view as it is.
    if (animated && target) co_await TaskLifetime::AttachTo(target->StartExitTransition(), destroyCancellationToken());
    // Read again after the wait, because the view may have been destroyed during its fade.
    View* exiting = target.get();
    if (!exiting) co_return;
    if (exiting->destroyWhenClosed) {
        engine::Destroy(&exiting->gameObject());
    } else {
        exiting->gameObject().SetActive(false);
    }
}

std::vector<engine::Task<void>> ViewManager::CloseViewsDownTo(size_t keep, bool animated) {
    std::vector<engine::Task<void>> closes;
    while (viewStack.size() > keep) {
        size_t before = viewStack.size();
        View* top = viewStack.back().get();
        if (!top) {
            viewStack.pop_back();
            continue;
        }
        // Stored rather than awaited, so all the closes start in one pass. One call can take two
        // entries: from A, hero layer, B it removes B and the layer, leaving A for the next round.
        closes.push_back(CloseView(top, animated));
        if (viewStack.size() >= before) break;  // nothing was popped: guard against a stuck loop
    }
    return closes;
}

engine::Task<void> ViewManager::CloseAllViews(bool animated) {
    // These tasks do not cover the exit fades, which CloseTopView lets run on their own, so the
    // message below can go out while views are still fading. It is published even when the stack
    // was empty to begin with.
    engine::Task<void> closing = engine::WhenAll(CloseViewsDownTo(0, animated));
    co_await closing;
    allViewsAreClosed.Publish({});
}

engine::Task<void> ViewManager::PopToRootView(bool animated) {
    engine::Task<void> closing = engine::WhenAll(CloseViewsDownTo(1, animated));
    co_await closing;
}

engine::Task<void> ViewManager::CloseViewsAbove(View* targetView, bool animated) {
    // The null test keeps a null target from matching an entry whose view is gone.
    auto found = std::find_if(viewStack.begin(), viewStack.end(),
                              [targetView](const engine::Ref<View>& entry) { return targetView && entry.get() == targetView; });
    if (found == viewStack.end()) {
        throw std::invalid_argument("CloseViewsAbove: " +
                                    (targetView ? engine::TypeName(*targetView) : std::string("null")) +
                                    " is not on the view stack");
    }
    // With five entries and the target at index 1, this is 5-1-1 = 3 views to pop.
    size_t above = static_cast<size_t>(viewStack.end() - found) - 1;
    std::vector<engine::Task<void>> exits;
    for (size_t i = 0; i < above; ++i) {
        engine::Ref<View> closing = viewStack.back();
        viewStack.pop_back();
        // Exits are collected and awaited here, unlike in CloseTopView, so completion means the
        // fades have ended.
        if (View* view = closing.get()) exits.push_back(HandleViewExit(view, animated));
    }
    co_await engine::WhenAll(std::move(exits));
}

engine::Task<View*> ViewManager::AddHeroLayer() {
    engine::GameObject& object = engine::Instantiate(heroLayerTemplate, &gameObject());
    View* layer = object.GetComponent<View>();
    if (!layer) throw MissingReferenceException("The hero layer template carries no View");
    co_await OpenView(layer, true);
    co_return layer;
}

engine::Task<AlertDialogView*> ViewManager::OpenAlertDialog(std::shared_ptr<AlertDialogViewModel> viewModel,
                                                            bool useWideTemplate) {
    const engine::Prefab& dialogTemplate = useWideTemplate ? alertDialogTemplateWide : alertDialogTemplate;
    // Checked before instantiating, so a missing template leaves no object behind.
    if (!dialogTemplate.build) {
        throw MissingReferenceException(std::string(useWideTemplate ? "alertDialogTemplateWide" : "alertDialogTemplate") +
                                        " is not set on " + engine::TypeName(*this));
    }
    engine::GameObject& object = engine::Instantiate(dialogTemplate, &gameObject());
    AlertDialogView* dialog = object.GetComponent<AlertDialogView>();
    if (!dialog) {
        engine::Destroy(&object);
        throw MissingReferenceException("The alert dialog template carries no AlertDialogView");
    }
    // The model is bound before OpenView, whose visibility message goes out at once.
    dialog->SetModel(std::move(viewModel));
    // The dialog can be closed and destroyed during the wait; the weak reference then yields null
    // instead of a dangling pointer.
    engine::Ref<AlertDialogView> opened(dialog);
    co_await OpenView(dialog, true);
    co_return opened.get();
}

engine::Task<void> ViewManager::OpenCameraPermissionsAlert() { return OpenPermissionsAlert(false); }

engine::Task<void> ViewManager::OpenGalleryPermissionsAlert() { return OpenPermissionsAlert(true); }

engine::Task<void> ViewManager::OpenPermissionsAlert(bool gallery) {
    // The dialog is known only once it is made; the actions read it from here.
    auto dialog = std::make_shared<engine::Ref<AlertDialogView>>();
    auto onTapNotNow = [dialog] {
        if (AlertDialogView* open = dialog->get()) open->Close().Forget("AlertDialogView.Close");
    };
    // The close is only started here, so the settings page opens without waiting for the dialog to
    // fade out.
    auto onTapSettings = [dialog] {
        if (AlertDialogView* open = dialog->get()) open->Close().Forget("AlertDialogView.Close");
        OpenSettingsApp();
    };
    std::shared_ptr<AlertDialogViewModel> model =
        gallery ? AlertDialogViewModel::GrantGalleryPermissionAlert(onTapNotNow, onTapSettings)
                : AlertDialogViewModel::GrantCameraPermissionAlert(onTapNotNow, onTapSettings);
    engine::Task<AlertDialogView*> opening = OpenAlertDialog(model, true);
    // The dialog is on the stack before its fade; remember it at once so an early tap finds it.
    if (AlertDialogView* top = dynamic_cast<AlertDialogView*>(TopView())) *dialog = top;
    AlertDialogView* opened = co_await opening;
    if (opened) *dialog = opened;
}

engine::Task<void> ViewManager::PushGamePlayTransitionView(const engine::Prefab& transitionTemplate) {
    // The push precedes the fade, so a second call made while the first is still fading in also
    // stops here.
    if (dynamic_cast<SceneTransitionView*>(TopView())) co_return;
    engine::GameObject& object = engine::Instantiate(transitionTemplate, &gameObject());
    View* view = object.GetComponent<SceneTransitionView>();
    if (!view) throw MissingReferenceException("The transition template carries no SceneTransitionView");
    co_await OpenView(view, true);
}

void ViewManager::AdoptChild(ViewManager& child, View& top) {
    child.presenter = this;
    child.eventSystem = eventSystem;
    ClearSelection(eventSystem);
    engine::ui::Canvas* topCanvas = top.canvas();
    // The first view of the child adds this base to its own order: over a top at 5 the base is 6,
    // and a view of order 0 lands on 6. Without a canvas on the top the base is 1.
    child.baseSortingOrder = (topCanvas ? topCanvas->sortingOrder() : 0) + 1;
    top.onViewHidden.Publish({});
    // The subscription ends with this manager, which keeps the captured this valid if the child
    // lives longer. The top is looked up when the message arrives, as the stack may have changed
    // by then.
    child.allViewsAreClosed.Subscribe(
        [this](const EmptyMessage&) {
            if (View* current = TopView()) current->onViewVisible.Publish({});
        },
        destroyCancellationToken());
}

bool ViewManager::ShouldShowOfflineWarningPrompt(bool requireOnline) {
    if (platform::IDeviceStatus::Current().reachability() != platform::NetworkReachability::NotReachable) return false;
    // The flag is only read, so asking repeatedly gives the same answer until it is set.
    return requireOnline || !GameDataStore::showedOfflineWarningPrompt;
}

// A warning is held back by the stored flag, a block by the caller's argument; Unknown and Pass
// never prompt.
bool ViewManager::ShouldShowDeviceIncompatiblePrompt(DeviceCompatibilityLevel level,
                                                     bool showedDeviceIncompatibleBlockingPrompt) {
    if (level == DeviceCompatibilityLevel::Warn) return !GameDataStore::showedDeviceIncompatibleWarningPrompt;
    if (level == DeviceCompatibilityLevel::Block) return !showedDeviceIncompatibleBlockingPrompt;
    return false;
}

void ViewManager::SetOpenSettingsApp(std::function<void()> open) { SettingsAppOpener() = std::move(open); }

void ViewManager::OpenSettingsApp() {
    if (const auto& open = SettingsAppOpener()) {
        open();
        return;
    }
    engine::LogInfo("ViewManager: no settings page of this app to open on this platform");
}
