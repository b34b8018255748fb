/*
 * Turns JSON or ready-made parts into a controller that is handed out only once its names and
 * numbers agree. Load reads a file into text, the text overload of FromJson parses it, the JSON
 * overload fills plain structs, and Create moves those into a new object and validates them there.
 * Inside FromJson and Create a problem travels as an exception, and the function that catches it
 * logs once and returns nullptr. The Find methods scan by name; Create uses them for its own
 * checks, so the members must be filled before validation starts.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/base/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine {
namespace {

using Type = AnimatorControllerParameterType;
using Mode = AnimatorCondition::Mode;

// Spelling used in JSON for a transition without a source state. FromJson turns it into an empty
// `from`, the form Create accepts.
const char* const kAnyState = "Any State";

// Matches exactly, case included. Unknown text throws instead of falling back to Float, so
// FromJson refuses the whole controller.
Type ParseType(const std::string& text) {
    if (text == "Float") return Type::Float;
    if (text == "Int") return Type::Int;
    if (text == "Bool") return Type::Bool;
    if (text == "Trigger") return Type::Trigger;
    throw std::runtime_error("unknown parameter type '" + text + "'");
}

Mode ParseMode(const std::string& text) {
    // Static, so the table is built on the first call and reused. A new Mode can be read from JSON
    // only once it has a row here.
    static const std::pair<const char*, Mode> kModes[] = {
        {"If", Mode::If},         {"IfNot", Mode::IfNot},   {"Greater", Mode::Greater},
        {"Less", Mode::Less},     {"Equals", Mode::Equals}, {"NotEqual", Mode::NotEqual},
    };
    for (const auto& [name, mode] : kModes) {
        if (text == name) return mode;
    }
    throw std::runtime_error("unknown condition mode '" + text + "'");
}

// Throws to leave nested validation loops in one step. The message argument is built even when the
// check passes, so it must be valid to evaluate in both cases.
void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Create(std::string name,
                                                               std::vector<AnimatorControllerParameter> parameters,
                                                               std::vector<AnimationClipInfo> clips,
                                                               std::vector<AnimatorStateData> states,
                                                               std::vector<AnimatorStateTransition> transitions,
                                                               std::string defaultState) {
    auto controller = std::make_shared<AnimatorController>();
    // The arguments are moved from here on; the checks and messages below must read the
    // controller's members, not the parameters.
    controller->name_ = std::move(name);
    controller->parameters_ = std::move(parameters);
    controller->clips_ = std::move(clips);
    controller->states_ = std::move(states);
    controller->transitions_ = std::move(transitions);
    controller->defaultState_ = std::move(defaultState);
    try {
        Check(!controller->states_.empty(), "no states");
        // Not const, because each clip's events are sorted in place below.
        for (auto& clip : controller->clips_) {
            Check(std::isfinite(clip.length) && clip.length >= 0.0f, "clip '" + clip.name + "' has a bad length");
            Check(std::isfinite(clip.frameRate) && clip.frameRate > 0.0f, "clip '" + clip.name + "' has a bad frame rate");
            for (const auto& event : clip.events) {
                // The range includes both ends: a clip of length 2 accepts events at 0 and at 2,
                // and a clip of length 0 accepts them only at 0.
                Check(std::isfinite(event.time) && event.time >= 0.0f && event.time <= clip.length,
                      "event '" + event.functionName + "' lies outside clip '" + clip.name + "'");
            }
            // Runs after the finiteness checks because a NaN time would break the ordering that
            // sorting relies on. The sort is stable, so events with equal times keep the order
            // they were given in.
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        }
        for (const auto& state : controller->states_) {
            Check(!state.name.empty(), "a state has no name");
            // The count includes the state itself, so a unique name gives exactly 1. Transitions
            // and the default state refer to states by name, and a second match could never be
            // reached through FindState.
            Check(std::count_if(controller->states_.begin(), controller->states_.end(),
                                [&](const AnimatorStateData& s) { return s.name == state.name; }) == 1,
                  "state '" + state.name + "' is defined twice");
            Check(state.clip.empty() || controller->FindClip(state.clip), "state '" + state.name + "' names unknown clip '" + state.clip + "'");
            // Only finiteness is required: zero and negative speeds are accepted.
            Check(std::isfinite(state.speed), "state '" + state.name + "' has a bad speed");
        }
        for (const auto& transition : controller->transitions_) {
            // An empty source means any state and needs no lookup; the target below must always
            // exist.
            Check(transition.from.empty() || controller->FindState(transition.from),
                  "a transition leaves unknown state '" + transition.from + "'");
            Check(controller->FindState(transition.to) != nullptr, "a transition enters unknown state '" + transition.to + "'");
            // An exit time alone is enough to trigger a transition, and so is a condition alone,
            // but one of them must be there.
            Check(transition.hasExitTime || !transition.conditions.empty(),
                  "the transition to '" + transition.to + "' has neither conditions nor an exit time");
            for (const auto& condition : transition.conditions) {
                const auto* parameter = controller->FindParameter(condition.parameter);
                // Throws on null, which is what allows the lines below to dereference the
                // parameter.
                Check(parameter != nullptr, "a condition names unknown parameter '" + condition.parameter + "'");
                bool flag = parameter->type == Type::Bool || parameter->type == Type::Trigger;
                bool flagMode = condition.mode == Mode::If || condition.mode == Mode::IfNot;
                // Two rules in one. Bool and Trigger go with If and IfNot, and numbers with the
                // other modes. The `<` relies on Equals and NotEqual being declared last in Mode,
                // and restricts those two to Int. For example, Greater on a Float passes, since
                // both flags are false and Greater comes before Equals; Equals on a Float fails
                // the second part, and If on an Int fails the first.
                Check(flag == flagMode && (condition.mode < Mode::Equals || parameter->type == Type::Int),
                      "a condition does not fit parameter '" + condition.parameter + "'");
            }
        }
        // front() is valid because an empty state list was refused at the top. A name that was
        // given is kept and must match a state.
        if (controller->defaultState_.empty()) controller->defaultState_ = controller->states_.front().name;
        Check(controller->FindState(controller->defaultState_) != nullptr,
              "unknown default state '" + controller->defaultState_ + "'");
    } catch (const std::exception& error) {
        // The half-built controller is still alive here and holds the name, since the `name`
        // argument has been moved from.
        LogError(fmt::format("AnimatorController: refused '{}': {}", controller->name_, error.what()));
        return nullptr;
    }
    return controller;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& json) {
    // Declared outside the try so the handler can name the controller; the placeholder stays if
    // the name is absent or cannot be read.
    std::string name = "controller";
    try {
        // value() falls back only when the key is absent. A key that is present with the wrong
        // type throws, and that refuses the controller.
        name = json.value("name", name);
        std::vector<AnimatorControllerParameter> parameters;
        for (const auto& p : json.value("parameters", nlohmann::json::array())) {
            AnimatorControllerParameter parameter;
            parameter.name = p.at("name").get<std::string>();
            parameter.type = ParseType(p.at("type").get<std::string>());
            // The key must be tested first, because operator[] on a const JSON object may not be
            // used with a missing key.
            if (p.contains("default")) {
                // The declared type decides how the default is read and which field receives it. A
                // trigger's default is ignored, whatever it holds.
                switch (parameter.type) {
                    case Type::Float: parameter.defaultFloat = p["default"].get<float>(); break;
                    case Type::Int: parameter.defaultInt = p["default"].get<int>(); break;
                    case Type::Bool: parameter.defaultBool = p["default"].get<bool>(); break;
                    case Type::Trigger: break;
                }
            }
            parameters.push_back(std::move(parameter));
        }
        std::vector<AnimationClipInfo> clips;
        for (const auto& c : json.value("clips", nlohmann::json::array())) {
            AnimationClipInfo clip;
            clip.name = c.at("name").get<std::string>();
            clip.length = c.value("length", 1.0f);
            clip.frameRate = c.value("frameRate", 60.0f);
            clip.loop = c.value("loop", false);
            for (const auto& e : c.value("events", nlohmann::json::array())) {
                AnimationEvent event;
                event.functionName = e.at("function").get<std::string>();
                event.time = e.at("time").get<float>();
                event.stringParameter = e.value("string", std::string());
                event.floatParameter = e.value("float", 0.0f);
                event.intParameter = e.value("int", 0);
                clip.events.push_back(std::move(event));
            }
            clips.push_back(std::move(clip));
        }
        std::vector<AnimatorStateData> states;
        // Read with at(), so a missing list throws here, while an empty one gets through and is
        // refused by Create.
        for (const auto& s : json.at("states")) {
            AnimatorStateData state;
            state.name = s.at("name").get<std::string>();
            state.clip = s.value("clip", std::string());
            state.speed = s.value("speed", 1.0f);
            state.tag = s.value("tag", std::string());
            states.push_back(std::move(state));
        }
        std::vector<AnimatorStateTransition> transitions;
        for (const auto& t : json.value("transitions", nlohmann::json::array())) {
            AnimatorStateTransition transition;
            transition.from = t.value("from", std::string());
            // Absent, empty and "Any State" all end up as the same empty source.
            if (transition.from == kAnyState) transition.from.clear();
            transition.to = t.at("to").get<std::string>();
            transition.hasExitTime = t.value("hasExitTime", false);
            transition.exitTime = t.value("exitTime", 1.0f);
            transition.canTransitionToSelf = t.value("canTransitionToSelf", false);
            for (const auto& c : t.value("conditions", nlohmann::json::array())) {
                AnimatorCondition condition;
                condition.parameter = c.at("parameter").get<std::string>();
                // A condition that gives no mode tests that its parameter is set. Create later
                // refuses that for Int and Float parameters.
                condition.mode = ParseMode(c.value("mode", std::string("If")));
                condition.threshold = c.value("threshold", 0.0f);
                transition.conditions.push_back(std::move(condition));
            }
            transitions.push_back(std::move(transition));
        }
        // Create catches its own failures and returns nullptr, so a validation error is logged
        // there and not a second time below.
        return Create(name, std::move(parameters), std::move(clips), std::move(states), std::move(transitions),
                      json.value("defaultState", std::string()));
    } catch (const std::exception& error) {
        LogError(fmt::format("AnimatorController: refused '{}': {}", name, error.what()));
        return nullptr;
    }
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string_view text) {
    // With exceptions turned off, a syntax error yields a discarded value. Empty text ends up the
    // same way.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    // Arrays and plain values are valid JSON but are turned away too, since the other overload
    // looks up members by key.
    if (json.is_discarded() || !json.is_object()) {
        LogError("AnimatorController: refused data that is not a JSON object");
        return nullptr;
    }
    return FromJson(json);
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        LogError(fmt::format("AnimatorController: cannot read '{}'", path));
        return nullptr;
    }
    std::stringstream text;
    text << file.rdbuf();
    // The explicit view selects the text overload, as a std::string could convert to JSON as well.
    // The temporary string lives until the call returns, and nothing keeps the view after that.
    return FromJson(std::string_view(text.str()));
}

// Returns the first match in list order, or nullptr. The pointer refers into the controller's own
// vector, so it is valid only while the controller lives; the same holds for the two lookups
// below.
const AnimationClipInfo* AnimatorController::FindClip(std::string_view name) const {
    for (const auto& clip : clips_) {
        if (clip.name == name) return &clip;
    }
    return nullptr;
}

const AnimatorStateData* AnimatorController::FindState(std::string_view name) const {
    for (const auto& state : states_) {
        if (state.name == name) return &state;
    }
    return nullptr;
}

const AnimatorControllerParameter* AnimatorController::FindParameter(std::string_view name) const {
    for (const auto& parameter : parameters_) {
        if (parameter.name == name) return &parameter;
    }
    return nullptr;
}

}  // namespace engine
