/*
 * Gives view tests a running engine with one scene, an event system and a view manager, plus
 * templates for building screens. The constructor loads the scene and starts listening to the
 * manager; Make then instantiates a view under the manager's object, remembers it by name and
 * listens to it too. Tests open and close views through the manager, run frames, and compare the
 * shared log, whose order spans the manager and all watched views.
 */
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "foundation/views/HeroView.h"
#include "foundation/views/View.h"
#include "foundation/views/ViewManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// A screen whose back-key answer the test sets.
class TestScreen : public View {
public:
    // The press is counted before the answer is given, so refused presses count as well.
    bool OnBackPressed() override {
        ++backPresses;
        return allowBack;
    }
    bool allowBack = false;
    int backPresses = 0;
};

// What a test can vary about a view. Template applies the flags and the canvas order; the hero
// flag is read only by Make, to choose the view class.
struct ViewRecipe {
    std::string name;
    bool disableViewsUnderneath = false;
    bool hero = false;
    bool destroyWhenClosed = true;
    int canvasOrder = 0;
};

// A scene with an event system and a view manager on "Screens"; views are made from templates
// under it and their visibility messages and the manager's "all closed" go to one ordered log.
class ViewsFixture : public ::testing::Test {
protected:
    static constexpr double kFadeFrames = 30;  // 0.5 s at 60 frames per second: every fade is over

    ViewsFixture() {
        // These are static settings that outlive a single test, so they are set anew for each one.
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        engine::ui::UiSystem::SetTextMeasurer(nullptr);
        // The builder fills in the pointers that the lines after it use, so it has to have run by
        // the time LoadScene returns.
        test.LoadScene([this](engine::Scene& scene) {
            events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
            events->SetSendNavigationEvents(false);
            managerObject = &scene.CreateGameObject("Screens");
            manager = &managerObject->AddComponent<ViewManager>();
            manager->eventSystem = events;
        });
        WatchManager(*manager, "all closed");
    }

    // A template: canvas, group, the view, and whatever `extra` adds before the creation hooks.
    template <class T = TestScreen>
    static engine::Prefab Template(const ViewRecipe& recipe, std::function<void(engine::GameObject&, T&)> extra = {}) {
        // Recipe and callback are captured by copy because the builder runs at instantiation, when
        // the caller's arguments may be gone.
        return {recipe.name, [recipe, extra](engine::GameObject& root) {
                    engine::ui::RectTransform::Of(root);
                    root.AddComponent<engine::ui::Canvas>().SetSortingOrder(recipe.canvasOrder);
                    root.AddComponent<engine::ui::CanvasGroup>();
                    if (extra) extra(root, root.AddComponent<T>());
                    else root.AddComponent<T>();
                    // Looked up by the base class, so T must derive from View. The recipe's flags
                    // are written after the callback and win over values it set.
                    View* view = root.GetComponent<View>();
                    view->disableViewsUnderneath = recipe.disableViewsUnderneath;
                    view->destroyWhenClosed = recipe.destroyWhenClosed;
                }};
    }

    // Reusing a name replaces the entry in the map, while the earlier view goes on logging under
    // that name.
    View& Make(const ViewRecipe& recipe) {
        engine::GameObject& object = recipe.hero ? engine::Instantiate(Template<HeroView>(recipe), managerObject)
                                               : engine::Instantiate(Template<TestScreen>(recipe), managerObject);
        View& view = *object.GetComponent<View>();
        views[recipe.name] = &view;
        Watch(view, recipe.name);
        return view;
    }

    void Watch(View& view, const std::string& name) {
        // The token ties the subscription to the view, so it ends when the view is destroyed.
        view.onViewVisible.Subscribe([this, name](const EmptyMessage&) { log.push_back(name + " visible"); },
                                     view.destroyCancellationToken());
        view.onViewHidden.Subscribe([this, name](const EmptyMessage&) { log.push_back(name + " hidden"); },
                                    view.destroyCancellationToken());
    }
    void WatchManager(ViewManager& watched, const std::string& entry) {
        watched.allViewsAreClosed.Subscribe([this, entry](const EmptyMessage&) { log.push_back(entry); },
                                            watched.destroyCancellationToken());
    }

    // Checks for the name first, because indexing the map with an unknown one would insert an
    // empty entry.
    View* ViewNamed(const std::string& name) { return views.count(name) ? views[name].get() : nullptr; }

    std::vector<std::string> StackNames(const ViewManager& of) const {
        std::vector<std::string> names;
        // A destroyed view still on the stack is listed as "(gone)", so the other names keep their
        // positions.
        for (const auto& view : of.viewStack) names.push_back(view ? view->gameObject().name() : "(gone)");
        return names;
    }

    void RunFades() { test.RunFrames(static_cast<int>(kFadeFrames)); }

    // Declared before the map of references, so it is destroyed after them.
    engine::testing::TestEngine test;
    engine::ui::EventSystem* events = nullptr;
    engine::GameObject* managerObject = nullptr;
    ViewManager* manager = nullptr;
    std::map<std::string, engine::Ref<View>> views;
    std::vector<std::string> log;
};
