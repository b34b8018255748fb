/*
 * Registers a small scene with a camera, a badge and a title, plus a component that logs how many
 * frames ran. The builder only creates and configures objects; after that the reporter works by
 * itself, counting frames in a window of real time and starting a new window after each log line.
 */
#include "app/BootScene.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/time/FrameLoop.h"
#include "foundation/devtools/DebugManager.h"

#include <fmt/format.h>

namespace app {
namespace {

// Reports the frame rate once per second of real time, with the slowest frame hook.
class FrameReporter : public engine::Component {
public:
    void OnStarted() override { windowStart_ = engine::Time::realtimeSinceStartup(); }
    void OnFrame() override {
        ++framesInWindow_;
        double now = engine::Time::realtimeSinceStartup();
        // The window closes on the first frame at or past one second, so it usually runs slightly
        // over; the log line therefore gives its measured length.
        if (now - windowStart_ < 1.0) return;
        engine::FrameLoop* loop = engine::FrameLoop::Current();
        std::string slowest;
        // Starting below zero lets a hook timed at 0 ns be chosen. On a tie the earlier hook
        // stays. The figures are each hook's last timing, not its worst over the window.
        int64_t slowestNs = -1;
        if (loop) {
            for (const auto& timing : loop->Timings()) {
                if (timing.lastNanoseconds > slowestNs) {
                    slowestNs = timing.lastNanoseconds;
                    slowest = timing.name;
                }
            }
        }
        engine::LogInfo(fmt::format("Frames: {} in the last {:.2f} s, {} in all; slowest hook '{}' {:.3f} ms", framesInWindow_,
                                    now - windowStart_, engine::Time::frameCount(), slowest, slowestNs / 1e6));
        framesInWindow_ = 0;
        // Restarts from now rather than from the old start plus one second. After a stall of 3.5 s
        // this gives one line covering 3.50 s, not several in a row to catch up.
        windowStart_ = now;
    }

private:
    double windowStart_ = 0.0;
    long framesInWindow_ = 0;
};

}  // namespace

void RegisterBootScene() {
    engine::SceneManager::RegisterScene(kBootSceneName, [](engine::Scene& scene) {
        scene.CreateGameObject("FrameReporter").AddComponent<FrameReporter>();

        // The debug-panel gate: opens the panel (F1) on white-listed developer devices.
        // (Creation hooks run after the builder, so the list is in place before OnCreated.)
        scene.CreateGameObject("DebugManager").AddComponent<DebugManager>().devWhiteList = DevWhiteList::Load();

        engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
        cameraObject.SetTag(engine::Camera::kMainCameraTag);
        // Set back on z, since the badge and the title both sit at z = 0.
        cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
        auto& camera = cameraObject.AddComponent<engine::Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 3.6f;
        camera.backgroundColor = engine::Color(0.09f, 0.12f, 0.22f);

        engine::GameObject& badge = scene.CreateGameObject("Badge");
        // With a radius of 1.2 the circle reaches from y = -0.6 to 1.8, which leaves the title's
        // centre at -1.6 below it.
        badge.transform().SetPosition({0.0f, 0.6f, 0.0f});
        auto& circle = badge.AddComponent<engine::ShapeRenderer>();
        circle.shape = engine::ShapeKind::Circle;
        circle.radius = 1.2f;
        circle.color = engine::Color(1.0f, 0.75f, 0.2f);

        engine::GameObject& title = scene.CreateGameObject("Title");
        title.transform().SetPosition({0.0f, -1.6f, 0.0f});
        auto& text = title.AddComponent<engine::TextRenderer>();
        text.text = "Jolly Hop";
        text.style.fontSize = 64;
        text.style.alignment = engine::TextAlignment::Center;
    });
}

}  // namespace app
