/*
 * Gathers counts, timing samples and status strings and shows them as one line of text on an
 * overlay canvas. Writers add to the counters at their own pace; OnFrame turns them into text once
 * per interval and clears them, while the plain status strings are read again for each label
 * update. OnCreated decides which bar is the registered one, and the other callbacks do nothing on
 * an unregistered bar. Showing and hiding goes through SetStatusUpdateEnabled, which keeps the
 * canvas, the label and the interval state in step.
 */
#include "bodytracking/detection/RuntimeStatusBar.h"

#include "bodytracking/detection/DebugOptionPane.h"
#include "bodytracking/devtools/UiUtils.h"
#include "bodytracking/records/GlobalOptions.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "platform/device/DeviceInfo.h"

#include <fmt/format.h>
#include <malloc.h>

namespace Lumo {
namespace {

bool RuntimeStatusBarInternalFeatures() { return GlobalOptions::shared().enableInternalFeatures; }

void SetActive(engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

RuntimeStatusBar* RuntimeStatusBar::instance = nullptr;

void RuntimeStatusBar::AddMetricSample(const std::string& key, double value, const std::string& unit) {
    // The first sample of a key creates its entry with zero total and count. Entries vanish with
    // each interval, so a key that gets no more samples drops off the line.
    Metric& metric = metrics[key];
    metric.total += value;
    metric.count += 1;
    metric.unit = unit;
}

void RuntimeStatusBar::AddDetails(engine::GameObject& debugDetails) {
    // Without a panel the object stays where it is, and only the warning tells of it.
    if (!details) {
        engine::LogWarning("RuntimeStatusBar: no details panel to add '" + debugDetails.name() + "' to");
        return;
    }
    debugDetails.transform().SetParent(&details->transform(), false);
}

void RuntimeStatusBar::SetStatusUpdateEnabled(bool isEnabled) {
    if (!RuntimeStatusBarInternalFeatures()) return;
    if (!isEnabled) {
        // Back to zero, so that the next time the bar is shown its first interval is the short
        // one.
        intervalStatusUpdateCount = 0;
        if (label) label->SetText("");
        SetActive(details.get(), false);
    } else if (!intervalStatusUpdateEnabled) {
        // Counts gathered while the bar was hidden are thrown away. A call on a bar already shown
        // leaves the running interval alone.
        RestartInterval();
    }
    // The canvas object is switched, not the bar's own object, because OnFrame must go on hearing
    // the toggle key while the bar is hidden.
    if (canvas) canvas->gameObject().SetActive(isEnabled);
    intervalStatusUpdateEnabled = isEnabled;
}

void RuntimeStatusBar::OnBarTap() {
    if (details) details->SetActive(!details->activeSelf());
}

// Counts, metrics and start time are reset together; otherwise the next rates would divide counts
// by a time that does not match them.
void RuntimeStatusBar::RestartInterval() {
    renderCount = 0;
    detectionCount = 0;
    metrics.clear();
    intervalStatusLastUpdate = now;
}

// A zero or negative `elapsed` gives zero rates instead of a division by zero. Three samples
// totalling 36 within 1 s show as a mean of 12 at 3.0FPS.
std::string RuntimeStatusBar::BuildIntervalStatus(double elapsed) const {
    const double renderRate = elapsed > 0 ? renderCount / elapsed : 0;
    const double processRate = elapsed > 0 ? detectionCount / elapsed : 0;
    const glm::vec2 screen = engine::ui::UiSystem::screenSize();
    const struct mallinfo2 heap = mallinfo2();
    // Blocks that malloc mapped directly (hblkhd) lie outside the arena figures, so they are added
    // to both the used and the reserved amount.
    const double allocated = static_cast<double>(heap.uordblks + heap.hblkhd) / megaBytes;
    const double reserved = static_cast<double>(heap.arena + heap.hblkhd) / megaBytes;
    std::string text = fmt::format("{0} {1}x{2} {3:.1f}FPS {4:.0f}/{5:.0f}MB", platform::DeviceInfo::deviceModel(),
                                   static_cast<int>(screen.x), static_cast<int>(screen.y), renderRate, allocated, reserved);
    if (processRate > 0) text += fmt::format(", Process: {0:.1f}FPS", processRate);
    // The map is sorted by key, so the metrics keep their order on the line from one interval to
    // the next.
    for (const auto& [key, metric] : metrics) {
        const double mean = metric.count > 0 ? metric.total / metric.count : 0;
        const double rate = elapsed > 0 ? metric.count / elapsed : 0;
        text += fmt::format(", {0}: {1:.0f}{2} {3:.1f}FPS", key, mean, metric.unit, rate);
    }
    return text;
}

// Only `intervalStatus` is cached; the other strings are read at each call, so a change by the
// pipeline shows on the next frame. Empty ones leave no double space.
std::string RuntimeStatusBar::LabelText() const {
    std::string text;
    if (!gitShortHash.empty()) text += "[" + gitShortHash + "] ";
    text += intervalStatus;
    for (const std::string* status : {&poseDetectionStatus, &cameraDeviceStatus, &expiryStatus, &pipelineStatus, &latencyStatus, &extraStatus})
        if (!status->empty()) text += " " + *status;
    return text;
}

void RuntimeStatusBar::OnCreated() {
    // The surplus bar leaves `registered_` false, which keeps its later callbacks idle and stops
    // its destruction from clearing `instance`.
    if (instance && instance != this) {
        engine::Destroy(&gameObject());
        return;
    }
    instance = this;
    registered_ = true;
    // Taken out of its parent first, so that its life across scene loads does not hang on that
    // parent.
    gameObject().transform().SetParent(nullptr, true);
    engine::DontDestroyOnLoad(&gameObject());
}

void RuntimeStatusBar::OnStarted() {
    if (!registered_) return;
    // The call is made with false as well, to bring label, panel and canvas into the hidden state.
    SetStatusUpdateEnabled(autoEnable || GlobalOptions::shared().autoEnableRuntimeStatusBar);
}

void RuntimeStatusBar::OnFrame() {
    if (!registered_) return;
    ++renderCount;
    now = engine::Time::realtimeSinceStartup();
    if (RuntimeStatusBarInternalFeatures() && engine::Input::KeyDown(toggleKey) && !UiUtils::IsEnteringText()) {
        // Presses at 10.0 and 10.3 s count as a double press: the first toggles the bar, the
        // second shows it with its details, whatever the first did. The time starts at minus
        // infinity, so the first press is never taken for a second one.
        if (now - lastToggleTime <= doubleToggleTime) {
            SetStatusUpdateEnabled(true);
            SetActive(details.get(), true);
        } else {
            SetStatusUpdateEnabled(!intervalStatusUpdateEnabled);
        }
        lastToggleTime = now;
    }
    if (!intervalStatusUpdateEnabled) return;
    const double elapsed = now - intervalStatusLastUpdate;
    // The first interval lasts at most 0.2 s, so that a bar just shown soon has figures; later
    // ones last `updateInterval`.
    const double interval = intervalStatusUpdateCount == 0 ? std::min(0.2, static_cast<double>(updateInterval)) : updateInterval;
    if (elapsed > interval) {
        intervalStatus = BuildIntervalStatus(elapsed);
        // Must follow BuildIntervalStatus, which reads the counts cleared here.
        RestartInterval();
        ++intervalStatusUpdateCount;
    }
    if (label) label->SetText(LabelText());
}

void RuntimeStatusBar::OnDestroyed() {
    if (registered_ && instance == this) instance = nullptr;
    registered_ = false;
}

// Builds the objects and stores the canvas, label and details references in the bar; those
// references are what the methods above switch and write to.
engine::Prefab RuntimeStatusBar::Template() {
    return {kObjectName, [](engine::GameObject& root) {
                auto& bar = root.AddComponent<RuntimeStatusBar>();
                engine::GameObject& canvasObject = engine::GameObject::Create("Canvas", &root);
                auto& canvasRect = engine::ui::RectTransform::Of(canvasObject);
                canvasRect.SetAnchorMin({0.0f, 0.0f});
                canvasRect.SetAnchorMax({1.0f, 1.0f});
                canvasRect.SetSizeDelta({0.0f, 0.0f});
                auto& canvas = canvasObject.AddComponent<engine::ui::Canvas>();
                canvas.SetSortingOrder(32000);
                auto& scaler = canvasObject.AddComponent<engine::ui::CanvasScaler>();
                scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
                scaler.SetReferenceResolution({1920.0f, 1080.0f});
                scaler.SetMatchWidthOrHeight(1.0f);
                bar.canvas = &canvas;

                engine::GameObject& strip = engine::GameObject::Create("Bar", &canvasObject);
                auto& stripRect = engine::ui::RectTransform::Of(strip);
                // Along the bottom edge, clear of the games' scores and timers at the top.
                stripRect.SetAnchorMin({0.0f, 0.0f});
                stripRect.SetAnchorMax({1.0f, 0.0f});
                stripRect.SetPivot({0.5f, 0.0f});
                stripRect.SetSizeDelta({0.0f, 44.0f});
                stripRect.SetAnchoredPosition({0.0f, 0.0f});
                strip.AddComponent<engine::ui::Image>().SetColor({0.0f, 0.0f, 0.0f, 0.62f});
                // A tap on the bar shows or hides the details; the arrow keys never lead to it.
                auto& tap = strip.AddComponent<engine::ui::Button>();
                engine::ui::Navigation noNavigation;
                noNavigation.mode = engine::ui::Navigation::Mode::None;
                tap.SetNavigation(noNavigation);
                // The reference is looked up at each tap, so a tap after the bar is gone does
                // nothing.
                tap.onClick.Add([self = engine::Ref<RuntimeStatusBar>(&bar)] {
                    if (RuntimeStatusBar* owner = self.get()) owner->OnBarTap();
                });
                engine::GameObject& text = engine::GameObject::Create("Label", &strip);
                auto& textRect = engine::ui::RectTransform::Of(text);
                textRect.SetAnchorMin({0.0f, 0.0f});
                textRect.SetAnchorMax({1.0f, 1.0f});
                textRect.SetSizeDelta({-24.0f, 0.0f});
                auto& label = text.AddComponent<engine::ui::Text>();
                label.SetFontSize(24.0f);
                label.SetAlignment(engine::ui::Text::Alignment::Left);
                label.SetColor({0.75f, 1.0f, 0.75f, 1.0f});
                // Otherwise the label, which covers the strip, could take the taps meant for the
                // strip's button.
                label.SetRaycastTarget(false);
                bar.label = &label;

                engine::GameObject& panel = engine::GameObject::Create("Details", &canvasObject);
                auto& panelRect = engine::ui::RectTransform::Of(panel);
                panelRect.SetAnchorMin({0.0f, 0.0f});
                panelRect.SetAnchorMax({0.0f, 0.0f});
                panelRect.SetPivot({0.0f, 0.0f});
                panelRect.SetSizeDelta({640.0f, 530.0f});
                // Raised by the strip's height of 44, so that the panel begins where the strip
                // ends.
                panelRect.SetAnchoredPosition({0.0f, 44.0f});
                panel.AddComponent<engine::ui::Image>().SetColor({0.0f, 0.0f, 0.0f, 0.75f});
                // The frame-rate and resolution choices along the bottom; panes added later go above.
                engine::GameObject& options = engine::Instantiate(DebugOptionPane::Template(), &panel);
                engine::ui::RectTransform::Of(options).SetAnchoredPosition({0.0f, -185.0f});
                panel.SetActive(false);
                bar.details = &panel;
                // Starts hidden; SetStatusUpdateEnabled shows the canvas, and the panel inside has
                // its own switch.
                canvasObject.SetActive(false);
            }};
}

RuntimeStatusBar* RuntimeStatusBar::EnsureExists() {
    // A bar that exists is returned even with internal features off; the switch only stops a new
    // one from being made.
    if (instance) return instance;
    if (!RuntimeStatusBarInternalFeatures()) return nullptr;
    engine::GameObject& object = engine::Instantiate(Template());
    return object.GetComponent<RuntimeStatusBar>();
}

}  // namespace Lumo
