#pragma once

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeName.h"
#include "engine/ui/EventSystem.h"
#include "foundation/messaging/AsyncMessageBroker.h"
#include "foundation/views/DeviceCompatibilityLevel.h"
#include "foundation/views/EmptyMessage.h"
#include "foundation/views/MissingReferenceException.h"
#include "foundation/views/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <vector>

class AlertDialogView;
class AlertDialogViewModel;

// The screens of one canvas hierarchy as a stack: the last opened is on top, gets the back key and
// the keyboard focus and draws above the others. Every scene's screen manager derives from it.
//
// All operations run on the main thread. The asynchronous ones do every step before their first
// wait synchronously inside the call: the stack, activity, sorting orders and visibility messages
// are updated before any fade starts. Waits on fades end cancelled when this manager is destroyed.
class ViewManager : public engine::Component {
public:
    static constexpr const char* kStackEmptyError = "{0} cannot be closed because view stack is empty";
    static constexpr const char* kNotOnTopError = "{0} cannot be closed because it is not on top of stack";

    // A template field of a concrete manager, for GetTemplate: the view type the template carries.
    struct TemplateField {
        std::type_index type;
        const engine::Prefab* value;
    };

    // Its selection is cleared whenever a screen or a child manager opens; may be absent.
    engine::Ref<engine::ui::EventSystem> eventSystem;
    // The manager that opened this one with OpenViewManager; none otherwise.
    engine::Ref<ViewManager> presenter;
    // Bottom first. A view is on it from its open until its close begins.
    std::vector<engine::Ref<View>> viewStack;
    // Scene data: the hero layer (a HeroView) and the normal and wide alert dialogs (an
    // AlertDialogView each). A template without a builder is empty.
    engine::Prefab heroLayerTemplate;
    engine::Prefab alertDialogTemplate;
    engine::Prefab alertDialogTemplateWide;
    // Added to the sorting order of the first view opened on an empty stack.
    int32_t baseSortingOrder = 0;
    // Published when a close leaves the stack empty; one close may publish it several times.
    AsyncMessageBroker<EmptyMessage> allViewsAreClosed;

    // The first non-empty template of type T among the fields declared by the concrete manager
    // class itself (TemplateFields), in declaration order. Throws MissingReferenceException naming T.
    template <class T>
    const engine::Prefab& GetTemplate() const {
        for (const TemplateField& field : TemplateFields()) {
            if (field.type == std::type_index(typeid(T)) && field.value && field.value->build) return *field.value;
        }
        throw MissingReferenceException("No template of type " + engine::TypeName(typeid(T)) + " is set on " +
                                        engine::TypeName(*this));
    }
    // The template fields the concrete class declares itself, in declaration order. The base lists
    // its own three only when it is the concrete class; subclasses list theirs.
    virtual std::vector<TemplateField> TemplateFields() const;

    void OnStarted() override {}
    // The back key: closes the top view when it agrees.
    void OnFrame() override;

    engine::Task<void> OpenView(View* targetView, bool animated);
    engine::Task<void> CloseView(View* view);
    // Only the top view can be closed; otherwise an error is logged and nothing changes. A hero
    // layer directly under it closes with it.
    engine::Task<void> CloseView(View* view, bool animated);
    // Pops the top view and starts its exit without waiting for it; nothing on an empty stack.
    engine::Task<void> CloseTopView(bool animated);
    // Fades the view out (when animated), then destroys or deactivates it; a fade that ends cancelled
    // or failed leaves it as it is.
    engine::Task<void> HandleViewExit(View* view, bool animated);
    engine::Task<void> CloseAllViews(bool animated);
    engine::Task<void> PopToRootView(bool animated);
    // Pops the views above the target and awaits their exits; no activation, no visibility
    // messages. Fails with std::invalid_argument, changing nothing, when the target is not on the stack.
    engine::Task<void> CloseViewsAbove(View* targetView, bool animated);
    // Completes with the layer once it has faded in.
    engine::Task<View*> AddHeroLayer();
    // Instantiates the (wide) dialog template under this manager, binds the model and opens it;
    // completes with the dialog once it has faded in.
    engine::Task<AlertDialogView*> OpenAlertDialog(std::shared_ptr<AlertDialogViewModel> viewModel,
                                                   bool useWideTemplate);
    // Complete when the dialog is open, not when the user answers.
    engine::Task<void> OpenCameraPermissionsAlert();
    engine::Task<void> OpenGalleryPermissionsAlert();
    // Nothing when the top view already is a transition view.
    engine::Task<void> PushGamePlayTransitionView(const engine::Prefab& transitionTemplate);

    // Instantiates the template as a root object, makes it this manager's child (presenter, event
    // system, sorting above this manager's top view, which gets onViewHidden) and returns it; the
    // caller owns it. When the child's stack empties, this manager's top view gets onViewVisible.
    // Throws std::logic_error when this manager has no view open or the template carries no T.
    template <class T>
    T* OpenViewManager(const engine::Prefab& managerTemplate) {
        View* top = TopView();
        if (!top) throw std::logic_error("OpenViewManager needs a view open on " + engine::TypeName(*this));
        engine::GameObject& object = engine::Instantiate(managerTemplate, nullptr);
        T* child = object.GetComponent<T>();
        if (!child) {
            engine::Destroy(&object);
            throw std::logic_error("The template " + managerTemplate.name + " carries no " + engine::TypeName(typeid(T)));
        }
        AdoptChild(*child, *top);
        return child;
    }

    // The view of type T nearest the bottom of the stack; null when none.
    template <class T>
    T* FindTopViewOfType() const {
        for (const engine::Ref<View>& entry : viewStack) {
            if (T* typed = dynamic_cast<T*>(entry.get())) return typed;
        }
        return nullptr;
    }

    // False when the network is reachable; otherwise true when `requireOnline`, else only while the
    // offline warning has not been shown in this run.
    static bool ShouldShowOfflineWarningPrompt(bool requireOnline);
    static bool ShouldShowDeviceIncompatiblePrompt(DeviceCompatibilityLevel level,
                                                   bool showedDeviceIncompatibleBlockingPrompt);

    // Opens the operating system's settings page of this app (the permission alerts' settings
    // button). The platform installs it; without one the request is only logged. None restores that.
    static void SetOpenSettingsApp(std::function<void()> open);

    // The top view; null on an empty stack.
    View* TopView() const;

private:
    // Starts closing views from the top until `keep` are left; the closes still to be awaited.
    std::vector<engine::Task<void>> CloseViewsDownTo(size_t keep, bool animated);
    void AdoptChild(ViewManager& child, View& top);
    engine::Task<void> OpenPermissionsAlert(bool gallery);
    static void OpenSettingsApp();
};
