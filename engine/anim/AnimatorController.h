#pragma once

#include "engine/anim/AnimationEvent.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

// A clip as the state machine sees it: timing and events, no curves.
struct AnimationClipInfo {
    std::string name;
    // Seconds.
    float length = 1.0f;
    float frameRate = 60.0f;
    bool loop = false;
    // In time order.
    std::vector<AnimationEvent> events;
};

struct AnimatorCondition {
    // If / IfNot: a bool or trigger is set / not set; Greater / Less: a float or int against the
    // threshold; Equals / NotEqual: an int.
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    Mode mode = Mode::If;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorStateTransition {
    // Empty: from any state.
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // When set, taken only as the state's normalised time passes `exitTime` (1: the clip's end;
    // every loop of a looping clip); without conditions that alone takes it.
    bool hasExitTime = false;
    float exitTime = 1.0f;
    // A transition into the state it leaves is skipped unless set.
    bool canTransitionToSelf = false;
};

struct AnimatorStateData {
    std::string name;
    // Empty: a state without a clip (normalised time runs over one second).
    std::string clip;
    float speed = 1.0f;
    std::string tag;
};

// The data of a state machine: parameters, clips, states and transitions. Immutable once made
// and shareable between animators. Transitions are checked in list order, from any state first.
class AnimatorController {
public:
    // Checks names and numbers; nullptr, with a logged "AnimatorController:" error, on bad data.
    static std::shared_ptr<AnimatorController> Create(std::string name,
                                                      std::vector<AnimatorControllerParameter> parameters,
                                                      std::vector<AnimationClipInfo> clips,
                                                      std::vector<AnimatorStateData> states,
                                                      std::vector<AnimatorStateTransition> transitions,
                                                      std::string defaultState = "");
    // From JSON; nullptr, logged, when malformed. Layout (every member but "states" optional):
    //   { "name": "...", "defaultState": "Idle",
    //     "parameters": [ { "name": "Show", "type": "Bool" | "Trigger" | "Int" | "Float", "default": v } ],
    //     "clips": [ { "name": "Idle", "length": 1.0, "frameRate": 30, "loop": true,
    //                  "events": [ { "time": 0.5, "function": "Step", "string": "", "float": 0, "int": 0 } ] } ],
    //     "states": [ { "name": "Idle", "clip": "Idle", "speed": 1, "tag": "" } ],
    //     "transitions": [ { "from": "Idle" | "Any State", "to": "Run", "hasExitTime": false, "exitTime": 1,
    //                        "canTransitionToSelf": false,
    //                        "conditions": [ { "parameter": "Show", "mode": "If", "threshold": 0 } ] } ] }
    // Condition modes: If, IfNot, Greater, Less, Equals, NotEqual.
    static std::shared_ptr<AnimatorController> FromJson(std::string_view text);
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json);
    static std::shared_ptr<AnimatorController> Load(const std::string& path);

    const std::string& name() const { return name_; }
    const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
    const std::vector<AnimationClipInfo>& animationClips() const { return clips_; }
    const std::vector<AnimatorStateData>& states() const { return states_; }
    const std::vector<AnimatorStateTransition>& transitions() const { return transitions_; }
    // The first state when none is named.
    const std::string& defaultState() const { return defaultState_; }

    const AnimationClipInfo* FindClip(std::string_view name) const;
    const AnimatorStateData* FindState(std::string_view name) const;
    const AnimatorControllerParameter* FindParameter(std::string_view name) const;

    AnimatorController() = default;

private:
    std::string name_;
    std::vector<AnimatorControllerParameter> parameters_;
    std::vector<AnimationClipInfo> clips_;
    std::vector<AnimatorStateData> states_;
    std::vector<AnimatorStateTransition> transitions_;
    std::string defaultState_;
};

}  // namespace engine
