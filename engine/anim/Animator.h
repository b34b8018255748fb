#pragma once

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateBehaviour.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/core/Component.h"
#include "engine/reactive/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

// Runs a controller's state machine on its object: one layer, instant transitions. Each OnFrame
// (so only while active and enabled) it advances the state's time by the scaled frame time times
// `speed` and the state's speed, calls the animation events passed on the components of its
// object (in clip order, every loop for looping clips), then the state's update hooks, then takes
// at most one transition. Triggers stay set until a transition uses them or they are reset.
// Parameters of an unknown name (or another type) are logged once and ignored; reading one gives
// the type's zero.
class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // A stable id for a parameter or state name, usable instead of the name.
    static int StringToHash(std::string_view name);

    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
    // Resets parameters to the controller's defaults; the default state starts at the next update.
    void SetController(std::shared_ptr<AnimatorController> controller);

    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;

    float speed() const { return speed_; }
    // 0 freezes the machine (no time, no events; transitions without exit time still run).
    void SetSpeed(float speed);

    // Switches to `state` now, at `normalizedTime` of it (enter hooks run inside the call);
    // events before that point are not called. `layer` must be 0 (the only layer) or -1.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    bool HasState(int layer, int stateHash) const;

    // A hook on the state named `state`.
    void AddStateBehaviour(const std::string& state, std::shared_ptr<AnimatorStateBehaviour> behaviour);

    // Every event passed, after the receivers ran.
    Event<const AnimationEvent&> animationEventTriggered;

    void OnFrame() override;

private:
    struct Parameter {
        AnimatorControllerParameterType type;
        float floatValue = 0.0f;
        int intValue = 0;
        bool boolValue = false;  // bools and triggers
        std::string name;
    };

    // Logs a missing or mistyped parameter once.
    const Parameter* Find(int id, std::string_view name, AnimatorControllerParameterType type, bool write) const;
    Parameter* FindForWrite(int id, std::string_view name, AnimatorControllerParameterType type);
    void Enter(const AnimatorStateData& state, float normalizedTime);
    void Advance(float seconds);
    void FireEvents(double from, double to);
    void Dispatch(const AnimationEvent& event);
    bool TryTransition(float previousNormalized);
    bool ConditionsHold(const AnimatorStateTransition& transition) const;
    float Length() const;

    std::shared_ptr<AnimatorController> controller_;
    std::unordered_map<int, Parameter> parameters_;
    std::unordered_multimap<std::string, std::shared_ptr<AnimatorStateBehaviour>> behaviours_;
    const AnimatorStateData* state_ = nullptr;
    const AnimationClipInfo* clip_ = nullptr;
    double time_ = 0.0;  // seconds into the state
    bool fromStart_ = false;  // the next advance includes events at time 0
    mutable std::unordered_set<int> warned_;  // parameter ids already reported as missing
    uint64_t generation_ = 0; // bumped on every state entry, so callers notice a switch made by a hook
    float speed_ = 1.0f;
};

}  // namespace engine
