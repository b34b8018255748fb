// jollyhop: starts the engine, loads the start scene and runs the frame loop until asked to stop.

#include "app/AppOptions.h"
#include "app/AppStartup.h"
#include "app/BootScene.h"
#include "app/GameScenes.h"
#include "engine/async/Scheduler.h"
#include "engine/base/Log.h"
#include "engine/base/Profiler.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/time/Application.h"
#include "foundation/devtools/DebugPanelView.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace {

// Set by the signal handler and read at the top of the frame loop, so a signal lets the running
// frame finish and the shutdown steps after the loop still run.
std::atomic<bool> gStopRequested{false};

// Only stores the flag: logging, allocating or tearing down the engine is not permitted inside a
// signal handler.
void OnSignal(int) { gStopRequested = true; }

// The step of --fixed-step runs.
constexpr double kFixedStepSeconds = 1.0 / 60.0;

}  // namespace

// Exits with 2 when an option, scene name or debug option is refused, 1 when start-up or the final
// screenshot fails, and 0 after a normal stop, including one by signal or --until.
int main(int argc, char** argv) {
    std::string error;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<app::AppOptions> parsed = app::ParseAppOptions(args, error);
    if (!parsed) {
        std::fprintf(stderr, "jollyhop: %s\n%s", error.c_str(), app::AppUsage());
        return 2;
    }
    const app::AppOptions& options = *parsed;
    if (options.help) {
        std::fputs(app::AppUsage(), stdout);
        return 0;
    }
    // Set before the engine exists, so the lines logged while it starts already obey the chosen
    // level.
    engine::Log::SetMinimumLevel(options.logLevel);
    engine::Profiler::SetFrameLogEnabled(options.profile);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    // Registration comes before the scene lookup below, which resolves --scene against the
    // registered names and tests whether the splash scene is among them.
    app::RegisterBootScene();
    app::RegisterGameScenes(options);

    engine::EngineSettings engineSettings;
    // Pairs with RunFrames(1, kFixedStepSeconds) in the loop: on a fixed step the loop supplies
    // the time of each frame.
    engineSettings.manualClock = options.fixedStep;
    engine::Engine engine(engineSettings);
    if (!app::PrepareApp(engine)) return 1;
    if (!options.backendUrl.empty()) app::UseBackend(options.backendUrl, options.backendAppId);
    // Declared after the engine so it is torn down first. Without rendering the game still runs.
    std::unique_ptr<engine::RenderSystem> render;
    // A throw leaves render null, and the run goes on. Every later use of render therefore tests
    // it first, and screenshots are reported as failures.
    try {
        engine::WindowSettings window;
        window.headless = options.headless;
        window.vsync = engine::QualitySettings::vSyncCount() > 0;  // off by default: the loop paces itself
        render = std::make_unique<engine::RenderSystem>(engine, window);
    } catch (const std::exception& error) {
        engine::LogError(std::string("jollyhop: no rendering: ") + error.what());
    }
    // Built on *render and declared after it, so it is destroyed before the render system it
    // refers to.
    std::unique_ptr<DebugPanelView> debugPanel;
    if (render) debugPanel = std::make_unique<DebugPanelView>(*render);
    std::string scene = options.scene;
    if (!scene.empty()) {
        const std::vector<std::string> registered = engine::SceneManager::RegisteredScenes();
        std::optional<std::string> resolved = app::ResolveSceneName(scene, registered);
        if (!resolved) {
            std::fprintf(stderr, "jollyhop: %s", app::UnknownSceneMessage(scene, registered).c_str());
            return 2;
        }
        // Takes over the registered spelling, since the lookup ignores letter case: "copycat"
        // becomes "CopyCat" before Start gets it.
        scene = *resolved;
    } else {
        scene = engine::SceneManager::IsRegistered(app::kSplashSceneName) ? app::kSplashSceneName : app::kBootSceneName;
    }
    engine::LogInfo(fmt::format("jollyhop: starting scene '{}'{}{}", scene, options.headless ? " (headless)" : "",
                                options.fixedStep ? " on a fixed frame step" : ""));
    if (!engine.Start(scene)) return 1;
    if (!app::ApplyDebugOptions(options.debugOptions)) return 2;

    // --until: the line may be written on any thread; the loop stops after that frame.
    std::atomic<bool> untilSeen{false};
    int untilSink = -1;
    if (!options.until.empty()) {
        // The sink holds a reference to untilSeen, so it has to be removed before main returns. It
        // is added after Start, so lines logged while the scene was starting do not count.
        untilSink = engine::Log::AddSink([&untilSeen, text = options.until](engine::LogLevel, std::string_view message) {
            if (message.find(text) != std::string_view::npos) untilSeen = true;
        });
    }

    // --after: each text's first line, seen on any thread, starts its clock at the end of that frame.
    std::vector<std::unique_ptr<std::atomic<bool>>> afterSeen;
    // The elapsed time at which each --after text was noticed, empty until then. It shares its
    // index with options.after, afterSeen and the anchor numbers of the timed options.
    std::vector<std::optional<double>> afterStart(options.after.size());
    std::vector<int> afterSinks;
    for (const std::string& text : options.after) {
        // Each flag has its own allocation because an atomic cannot be moved and the sink keeps a
        // raw pointer to it, which must stay valid while the vector grows.
        afterSeen.push_back(std::make_unique<std::atomic<bool>>(false));
        std::atomic<bool>* seen = afterSeen.back().get();
        afterSinks.push_back(engine::Log::AddSink([seen, text](engine::LogLevel, std::string_view message) {
            if (message.find(text) != std::string_view::npos) *seen = true;
        }));
    }
    // Whether an action `seconds` after its anchor (-1: the start) is due at `elapsed`.
    auto due = [&afterStart](int anchor, double seconds, double elapsed) {
        if (anchor < 0) return elapsed >= seconds;
        // An anchor not seen yet makes the action wait, however late it is. With an anchor seen at
        // 12.0 s and a delay of 1.5 s, the action is due in the first frame whose elapsed time
        // reaches 13.5 s.
        const std::optional<double>& from = afterStart[static_cast<size_t>(anchor)];
        return from && elapsed >= *from + seconds;
    };

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto nextFrame = start;
    long frames = 0;
    // The Pending lists are working copies of the options: an entry is erased when it fires, so it
    // fires once. Its `after` is an index into options.after, or -1 for the start of the loop.
    struct PendingPress {
        std::string key;
        double seconds;
        int after;
    };
    struct PendingTap {
        app::AppOptions::Tap tap;
        int after;
    };
    struct PendingText {
        std::string text;
        double seconds;
        int after;
    };
    struct PendingShot {
        double seconds;
        std::string file;
        int after;
    };
    std::vector<PendingPress> presses;
    for (size_t i = 0; i < options.presses.size(); ++i) {
        presses.push_back({options.presses[i].first, options.presses[i].second, options.pressAfter[i]});
    }
    std::vector<PendingTap> taps;
    for (size_t i = 0; i < options.taps.size(); ++i) taps.push_back({options.taps[i], options.tapAfter[i]});
    std::vector<PendingShot> shots;
    for (size_t i = 0; i < options.timedScreenshots.size(); ++i) {
        shots.push_back({options.timedScreenshots[i].first, options.timedScreenshots[i].second, options.screenshotAfter[i]});
    }
    std::vector<PendingText> typed;
    for (size_t i = 0; i < options.typed.size(); ++i) {
        typed.push_back({options.typed[i].first, options.typed[i].second, options.typedAfter[i]});
    }
    while (!gStopRequested && !engine.quitRequested()) {
        const auto frameStart = Clock::now();
        // Tested before the frame runs, so --frames 0 runs none and --frames 120 runs exactly 120
        // unless something else stops the loop first.
        if (options.frames && frames >= *options.frames) break;
        // On a fixed step the time is computed from the frame count, not the wall clock, so frame
        // 90 is at 1.5 s on a machine of any speed. The actions of this frame all use this one
        // value.
        const double elapsed = options.fixedStep ? static_cast<double>(frames) * kFixedStepSeconds
                                                 : std::chrono::duration<double>(Clock::now() - start).count();
        if (options.seconds && elapsed >= *options.seconds) break;
        // Remembers the keys put down for this frame, so that they can be released once it has
        // run.
        std::vector<engine::KeyCode> pressed;
        for (auto it = presses.begin(); it != presses.end();) {
            if (!due(it->after, it->seconds, elapsed)) {
                ++it;
                continue;
            }
            const engine::KeyCode key = engine::KeyCodeFromName(it->key);
            engine.input().Feed({key, true});
            pressed.push_back(key);
            engine::LogInfo(fmt::format("jollyhop: pressed {} at {:.1f} s", it->key, elapsed));
            it = presses.erase(it);
        }
        for (auto it = typed.begin(); it != typed.end();) {
            if (!due(it->after, it->seconds, elapsed)) {
                ++it;
                continue;
            }
            engine.input().FeedText(it->text);
            // Never the text: it may be a password.
            engine::LogInfo(fmt::format("jollyhop: typed text at {:.1f} s", elapsed));
            it = typed.erase(it);
        }
        std::vector<glm::vec2> tapped;
        for (auto it = taps.begin(); it != taps.end();) {
            if (!due(it->after, it->tap.seconds, elapsed)) {
                ++it;
                continue;
            }
            // Window pixels from the top-left; the pointer measures from the bottom-left.
            const glm::vec2 at{it->tap.x, static_cast<float>(render ? render->window().height() : 720) - it->tap.y};
            engine.input().pointer().Feed({engine::PointerEvent::Type::Move, at});
            engine.input().pointer().Feed({engine::PointerEvent::Type::Down, at});
            tapped.push_back(at);
            engine::LogInfo(fmt::format("jollyhop: tapped {:.0f},{:.0f} at {:.1f} s", it->tap.x, it->tap.y, elapsed));
            it = taps.erase(it);
        }
        if (options.fixedStep) {
            engine.RunFrames(1, kFixedStepSeconds);
        } else {
            engine.RunFrame();
        }
        // Releases are fed only after the frame, so the frame runs with the key or pointer down
        // instead of receiving both changes at once.
        for (engine::KeyCode key : pressed) engine.input().Feed({key, false});
        for (const glm::vec2& at : tapped) engine.input().pointer().Feed({engine::PointerEvent::Type::Up, at});
        // Taken after the frame, so a picture due at the same time as a key press shows the frame
        // that received it. A failed one is logged and dropped, without a retry or an effect on
        // the exit code.
        for (auto it = shots.begin(); it != shots.end();) {
            if (!due(it->after, it->seconds, elapsed)) {
                ++it;
                continue;
            }
            if (render && render->SaveScreenshot(it->file)) {
                engine::LogInfo("jollyhop: wrote " + it->file);
            } else {
                engine::LogError("jollyhop: could not write the screenshot " + it->file);
            }
            it = shots.erase(it);
        }
        // Runs after this frame's due checks, so even an action with a delay of 0 waits for the
        // next frame. A start once set is kept, so later lines with the same text do not move it.
        for (size_t i = 0; i < afterSeen.size(); ++i) {
            if (!afterStart[i] && *afterSeen[i]) afterStart[i] = elapsed;
        }
        ++frames;
        if (untilSeen) {
            engine::LogInfo(fmt::format("jollyhop: saw \"{}\" after {} frames", options.until, frames));
            break;
        }
        // A fixed-step run is not paced: it goes through its frames as fast as the machine allows.
        if (options.fixedStep) continue;
        // With vertical sync on a window, the display paces the loop.
        if (render && !render->window().headless() && engine::QualitySettings::vSyncCount() > 0) {
            // Keeps the deadline current, so that pacing starts from the present if vertical sync
            // is turned off during the run.
            nextFrame = Clock::now();
            continue;
        }
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(engine::Application::TargetFrameSeconds()));
        // Advances from the previous deadline, not from now, so a sleep that overshoots by 2 ms
        // shortens the next wait instead of slowing the frame rate for good.
        nextFrame += period;
        auto now = Clock::now();
        if (nextFrame > now) {
            // A camera picture or a pose result asks for the next frame at once, so that it does not
            // wait for the paced one; frames stay at least half a period apart.
            engine::Scheduler* scheduler = engine::Scheduler::Current();
            if (!scheduler) {
                std::this_thread::sleep_until(nextFrame);
            } else if (scheduler->WaitForNextFrame(frameStart + period / 2, nextFrame)) {
                // The frame was asked for early, so the schedule restarts here; keeping the old
                // deadline would make the following wait too long.
                nextFrame = Clock::now();
            }
        } else {
            nextFrame = now;  // behind: do not try to catch up with a burst of frames
        }
    }
    // The sinks go before the flags they write to leave scope, and lines logged while quitting no
    // longer reach them.
    if (untilSink >= 0) engine::Log::RemoveSink(untilSink);
    for (int sink : afterSinks) engine::Log::RemoveSink(sink);
    engine.NotifyQuitting();
    // Unlike the timed screenshots, this one decides the exit code, so a script can tell that its
    // picture is missing.
    if (!options.screenshot.empty()) {
        if (!render || !render->SaveScreenshot(options.screenshot)) {
            engine::LogError("jollyhop: could not write the screenshot " + options.screenshot);
            return 1;
        }
        engine::LogInfo("jollyhop: wrote " + options.screenshot);
    }
    // Measured by the wall clock even on a fixed step, where it can be far from the simulated
    // time.
    engine::LogInfo(fmt::format("jollyhop: stopped after {} frames ({:.1f} s real time)", frames,
                                std::chrono::duration<double>(Clock::now() - start).count()));
    return 0;
}
