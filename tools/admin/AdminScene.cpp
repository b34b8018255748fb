/*
 * Builds the admin tool's scene in code: an event system, an inactive root with the scene manager,
 * and a password panel that guards this root. Submitting the password field calls
 * PasswordProtectView, which holds references to both the field and the guarded root. The scene
 * manager gets its event system and view template here, before anything can activate it.
 */
#include "tools/admin/AdminScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/screens/ScreenTemplateKit.h"
#include "tools/admin/PasswordProtectView.h"
#include "tools/admin/AdminUISceneManager.h"
#include "tools/admin/AdminUIViewTemplate.h"

namespace Fizzmoor::Common {

namespace {

constexpr glm::vec4 kLockBackground{0.12f, 0.13f, 0.17f, 1.0f};
constexpr glm::vec4 kLockField{0.22f, 0.23f, 0.30f, 1.0f};

// The password panel over the tool: a title and the password field, whose submit checks it.
void BuildPasswordPanel(engine::Scene& scene, engine::GameObject& guarded) {
    using engine::ui::UiTextAlignment;
    engine::GameObject& panel = scene.CreateGameObject("PasswordProtectView");
    engine::ui::RectTransform::Of(panel);
    panel.AddComponent<engine::ui::Canvas>();
    ScreenTemplateKit::Fill(panel, "Background", kLockBackground);
    ScreenTemplateKit::Label(panel, "Title", {700.0f, 60.0f}, {0.0f, 80.0f}, 28.0f, UiTextAlignment::Center)
        .SetText("Staff only: enter the password and press Return");
    // The text and placeholder labels below are children of this object, so they are placed
    // relative to the field.
    engine::GameObject& fieldObject = ScreenTemplateKit::Element(panel, "PasswordField", {420.0f, 44.0f}, {0.0f, 0.0f});
    fieldObject.AddComponent<engine::ui::Image>().SetColor(kLockField);
    auto& field = fieldObject.AddComponent<engine::ui::InputField>();
    field.SetContentType(engine::ui::InputField::ContentType::Password);
    field.SetTextComponent(
        &ScreenTemplateKit::Label(fieldObject, "Text", {400.0f, 36.0f}, {0.0f, 0.0f}, 20.0f, UiTextAlignment::Left));
    engine::ui::Text& hint =
        ScreenTemplateKit::Label(fieldObject, "Placeholder", {400.0f, 36.0f}, {0.0f, 0.0f}, 20.0f, UiTextAlignment::Left);
    hint.SetText("Password");
    hint.SetColor({1.0f, 1.0f, 1.0f, 0.45f});
    field.SetPlaceholder(&hint);
    // The lock sits on the panel and not on the guarded root, because nothing on the inactive root
    // starts.
    auto& lock = panel.AddComponent<PasswordProtectView>();
    lock.passwordField = &field;
    lock.guardedContent = &guarded;
    // The submit handler holds a Ref and looks the view up on each call, so a submit after the
    // view is destroyed does nothing.
    engine::Ref<PasswordProtectView> weak(&lock);
    field.onSubmit.Add([weak](const std::string& value) {
        if (PasswordProtectView* view = weak.get()) view->OnSubmitPassword(value);
    });
}

}  // namespace

void AdminScene::Build(engine::Scene& scene) {
    auto& events = scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
    // The tool stays inactive (nothing of it starts) until the password panel opens it.
    engine::GameObject& root = scene.CreateGameObject("AdminUISceneManager");
    // Must come before the manager is added: its OnStarted opens the admin screen and needs the
    // event system and the template set below.
    root.SetActive(false);
    auto& manager = root.AddComponent<AdminUISceneManager>();
    manager.eventSystem = &events;
    manager.adminViewTemplate = AdminUIViewTemplate::Make();
    BuildPasswordPanel(scene, root);
}

// Only ties the scene name to Build; no object is created here.
void AdminScene::Register() { engine::SceneManager::RegisterScene(kSceneName, &AdminScene::Build); }

}  // namespace Fizzmoor::Common
