/*
 * Hosts Dear ImGui inside the engine's window and renders the developer options with it. The
 * constructor sets up the library, then registers an event observer that feeds it input and a late
 * screen pass that calls Draw. Each visible frame Draw rebuilds the option list, shows it by
 * category and writes edits straight back through the entries' closures, so no option values are
 * kept here.
 */
#include "foundation/devtools/DebugPanelView.h"

#include "engine/base/Log.h"
#include "engine/render/DrawBatch.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "foundation/devtools/DebugOptions.h"
#include "foundation/devtools/DebugPanel.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <map>

namespace {
// Draw order among the screen passes: after everything else.
constexpr int kPanelPassOrder = 10000;
}  // namespace

DebugPanelView::DebugPanelView(engine::RenderSystem& render) : render_(render) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing written next to the game
    ImGui::StyleColorsDark();
    engine::Window& window = render_.window();
    backendsReady_ = ImGui_ImplSDL2_InitForOpenGL(window.sdlWindow(), window.glContext()) &&
                     ImGui_ImplOpenGL3_Init(window.isGles() ? "#version 300 es" : "#version 330 core");
    if (!backendsReady_) {
        engine::LogError("DebugPanelView: the panel cannot be drawn on this context");
        // Returning here leaves observer_ and pass_ at 0, so the game runs on without the panel.
        return;
    }
    // F1 reaches the gate through the engine's input; the panel takes the window's events for its widgets.
    observer_ = window.AddEventObserver([](const SDL_Event& event) {
        if (DebugPanel::isInitialized()) ImGui_ImplSDL2_ProcessEvent(&event);
    });
    pass_ = render_.AddScreenPass(kPanelPassOrder, "debug panel", [this](engine::DrawBatch& batch, glm::ivec2) {
        // Dear ImGui issues its own OpenGL calls outside the batch, so pending batch content is
        // flushed first to keep it beneath the panel.
        batch.Flush();
        Draw();
    });
}

DebugPanelView::~DebugPanelView() {
    // The callbacks go first so that neither can run against a library being shut down. The
    // context goes last because the backends need it for their own shutdown.
    if (pass_) render_.RemoveScreenPass(pass_);
    if (observer_) render_.window().RemoveEventObserver(observer_);
    if (backendsReady_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
}

void DebugPanelView::Draw() {
    if (!backendsReady_ || !DebugPanel::isInitialized() || !DebugPanel::isVisible()) {
        // Cleared while hidden, so the log line below appears once per showing and not once per
        // frame.
        drawnSinceShown_ = false;
        return;
    }
    if (!drawnSinceShown_) {
        drawnSinceShown_ = true;
        engine::LogInfo("DebugPanelView: the options panel is on screen");
    }
    DebugOptions* options = DebugOptions::Current();
    // Both backends must start their frame before ImGui::NewFrame, which uses the display size and
    // input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // With no settings file, this position and the size below apply to the first showing only;
    // later the window stays where the user put it.
    ImGui::SetNextWindowPos(ImVec2(16, 16), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 520), ImGuiCond_FirstUseEver);
    // Dear ImGui sets this to false when the window's close button is clicked.
    bool open = true;
    if (ImGui::Begin("Options", &open)) {
        if (!options) {
            ImGui::TextUnformatted("Developer options are not available yet.");
        } else {
            // Categories in order of first appearance; within one, by sort priority, unsorted last.
            std::vector<DebugOptions::Option> all = options->Options();
            std::vector<std::string> categories;
            for (const auto& option : all) {
                if (std::find(categories.begin(), categories.end(), option.category) == categories.end()) {
                    categories.push_back(option.category);
                }
            }
            for (const std::string& category : categories) {
                if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
                // Pointers into all, which must not change while they are in use.
                std::vector<const DebugOptions::Option*> inCategory;
                for (const auto& option : all) {
                    if (option.category == category) inCategory.push_back(&option);
                }
                // Runtime priorities 201, 206 and 207 come before guaranteedGame, whose missing
                // priority becomes 1 << 30. The stable sort leaves the daily entries, which have
                // no priorities, in list order.
                std::stable_sort(inCategory.begin(), inCategory.end(), [](const auto* a, const auto* b) {
                    return a->sort.value_or(1 << 30) < b->sort.value_or(1 << 30);
                });
                for (const DebugOptions::Option* option : inCategory) {
                    ImGui::PushID(option->name.c_str());
                    switch (option->kind) {
                        case DebugOptions::Kind::Bool: {
                            bool value = option->get() == "true";
                            // Checkbox returns true only on the frame of a click, so the setter
                            // and its save do not run every frame.
                            if (ImGui::Checkbox(option->displayName.c_str(), &value)) option->set(value ? "true" : "false");
                            break;
                        }
                        case DebugOptions::Kind::Action:
                            if (ImGui::Button(option->displayName.c_str())) option->invoke();
                            break;
                        case DebugOptions::Kind::ReadOnly:
                            // The text is passed as an argument, so a percent sign in it is not
                            // read as a format.
                            ImGui::Text("%s: %s", option->displayName.c_str(), option->get().c_str());
                            break;
                        default: {
                            char buffer[128];
                            std::string current = option->get();
                            // Refilled each frame, and cut to 127 characters. Dear ImGui keeps its
                            // own copy of a field being edited, so typing survives until Enter; a
                            // refused value then gives way to the stored one.
                            std::snprintf(buffer, sizeof buffer, "%s", current.c_str());
                            if (ImGui::InputText(option->displayName.c_str(), buffer, sizeof buffer,
                                                 ImGuiInputTextFlags_EnterReturnsTrue)) {
                                option->set(buffer);
                            }
                            break;
                        }
                    }
                    ImGui::PopID();
                }
            }
        }
    }
    // End must be called even when Begin returned false for a collapsed window.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Done after rendering, so listeners run once the frame is complete.
    if (!open) DebugPanel::SetVisible(false);
}
