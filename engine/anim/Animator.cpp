/*
 * Steps a controller's state machine once per frame and reports what happens on the way. Advance
 * enters the default state if there is none, moves time_, fires the clip events in the passed
 * span, runs the update hooks and finally tests the transitions. Play and taken transitions both
 * go through Enter, which runs exit hooks, switches state_, clip_ and time_, then runs enter
 * hooks. Handlers and hooks can call back into the animator, so Enter bumps generation_ and the
 * callers compare it with a saved value to drop work that belongs to the state just left.
 * Parameters are stored by name hash, which lets the name and id overloads share one table.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

using Type = AnimatorControllerParameterType;
using Mode = AnimatorCondition::Mode;

namespace {
// Counted back from the loop in which the step ends, so a single step scans at most 101 loops.
constexpr double kMaxEventLoops = 100.0;
}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// 32-bit FNV-1a, relying on unsigned wrap-around. Reading the bytes as unsigned char keeps
// non-ASCII names from being sign-extended, which would change the hash between platforms. The id
// may be negative.
int Animator::StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    parameters_.clear();
    // state_ and clip_ point into the controller's data, so they must not outlive the one being
    // replaced. The old state is dropped without its exit hooks; registered behaviours and the
    // speed are kept.
    state_ = nullptr;
    clip_ = nullptr;
    time_ = 0.0;
    if (!controller_) return;
    for (const auto& p : controller_->parameters()) {
        Parameter parameter{p.type, p.defaultFloat, p.defaultInt, p.defaultBool, p.name};
        // A trigger starts unset whatever default the controller gives it.
        if (p.type == Type::Trigger) parameter.boolValue = false;
        parameters_[StringToHash(p.name)] = parameter;
    }
}

const Animator::Parameter* Animator::Find(int id, std::string_view name, Type type, bool write) const {
    auto it = parameters_.find(id);
    if (it == parameters_.end() || it->second.type != type) {
        // Once per name: callers often set parameters every frame.
        if (!warned_.insert(id).second) return nullptr;
        LogWarning(fmt::format("Animator: parameter '{}' {} on '{}'",
                               name.empty() ? std::to_string(id) : std::string(name),
                               write ? "cannot be set: it does not exist or has another type" : "does not exist",
                               gameObject().GetSceneObjectPath()));
        return nullptr;
    }
    return &it->second;
}

// Looks the parameter up itself because Find returns a const pointer; Find is called just for its
// warning. A null result makes the setters do nothing.
Animator::Parameter* Animator::FindForWrite(int id, std::string_view name, Type type) {
    auto it = parameters_.find(id);
    if (it != parameters_.end() && it->second.type == type) return &it->second;
    Find(id, name, type, true);  // reports it
    return nullptr;
}

void Animator::SetTrigger(std::string_view name) {
    if (auto* p = FindForWrite(StringToHash(name), name, Type::Trigger)) p->boolValue = true;
}
void Animator::SetTrigger(int id) {
    if (auto* p = FindForWrite(id, {}, Type::Trigger)) p->boolValue = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (auto* p = FindForWrite(StringToHash(name), name, Type::Trigger)) p->boolValue = false;
}
void Animator::ResetTrigger(int id) {
    if (auto* p = FindForWrite(id, {}, Type::Trigger)) p->boolValue = false;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (auto* p = FindForWrite(StringToHash(name), name, Type::Bool)) p->boolValue = value;
}
void Animator::SetBool(int id, bool value) {
    if (auto* p = FindForWrite(id, {}, Type::Bool)) p->boolValue = value;
}
bool Animator::GetBool(std::string_view name) const {
    const auto* p = Find(StringToHash(name), name, Type::Bool, false);
    return p && p->boolValue;
}
bool Animator::GetBool(int id) const {
    const auto* p = Find(id, {}, Type::Bool, false);
    return p && p->boolValue;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (auto* p = FindForWrite(StringToHash(name), name, Type::Int)) p->intValue = value;
}
void Animator::SetInteger(int id, int value) {
    if (auto* p = FindForWrite(id, {}, Type::Int)) p->intValue = value;
}
int Animator::GetInteger(std::string_view name) const {
    const auto* p = Find(StringToHash(name), name, Type::Int, false);
    return p ? p->intValue : 0;
}
int Animator::GetInteger(int id) const {
    const auto* p = Find(id, {}, Type::Int, false);
    return p ? p->intValue : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (auto* p = FindForWrite(StringToHash(name), name, Type::Float)) p->floatValue = value;
}
void Animator::SetFloat(int id, float value) {
    if (auto* p = FindForWrite(id, {}, Type::Float)) p->floatValue = value;
}
float Animator::GetFloat(std::string_view name) const {
    const auto* p = Find(StringToHash(name), name, Type::Float, false);
    return p ? p->floatValue : 0.0f;
}
float Animator::GetFloat(int id) const {
    const auto* p = Find(id, {}, Type::Float, false);
    return p ? p->floatValue : 0.0f;
}

void Animator::SetSpeed(float speed) {
    // A NaN or infinite speed would spread into time_ and stay there. Negative speeds are accepted
    // and play backwards, down to time 0.
    if (std::isfinite(speed)) speed_ = speed;
}

// A state without a clip counts as one second long, so its normalized time still advances and exit
// times work: 0.5 is reached after half a second at speed 1.
float Animator::Length() const { return clip_ ? clip_->length : 1.0f; }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    const AnimatorStateData* state = state_;
    // Before the first advance no state has been entered, so the default state is described, with
    // its normalized time left at the initial value.
    if (!state && controller_) state = controller_->FindState(controller_->defaultState());
    if (!state) return info;
    const AnimationClipInfo* clip = state_ ? clip_ : controller_->FindClip(state->clip);
    info.name = state->name;
    info.tag = state->tag;
    info.nameHash = StringToHash(state->name);
    info.length = clip ? clip->length : 1.0f;
    info.loop = clip && clip->loop;
    info.speed = state->speed;
    // Not wrapped at 1: 3 seconds into a 2 second clip gives 1.5, and TryTransition needs the
    // whole part to tell loops apart. A zero length counts as already finished.
    if (state_) info.normalizedTime = info.length > 0.0f ? static_cast<float>(time_ / info.length) : 1.0f;
    return info;
}

bool Animator::HasState(int, int stateHash) const {
    if (!controller_) return false;
    for (const auto& state : controller_->states()) {
        if (StringToHash(state.name) == stateHash) return true;
    }
    return false;
}

void Animator::AddStateBehaviour(const std::string& state, std::shared_ptr<AnimatorStateBehaviour> behaviour) {
    // The multimap allows several hooks for one state. They are matched by state name on entry, so
    // the state need not exist yet.
    if (behaviour) behaviours_.emplace(state, std::move(behaviour));
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!controller_) return;
    const AnimatorStateData* state = controller_->FindState(stateName);
    if (!state || (layer != 0 && layer != -1)) {
        LogWarning(fmt::format("Animator: no state '{}' in layer {} of '{}'", stateName, layer,
                               gameObject().GetSceneObjectPath()));
        return;
    }
    Enter(*state, std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f);
}

void Animator::Enter(const AnimatorStateData& state, float normalizedTime) {
    if (state_) {
        AnimatorStateInfo leaving = GetCurrentAnimatorStateInfo();
        auto range = behaviours_.equal_range(state_->name);
        // Copied before the calls, because a hook that adds another behaviour may rehash the map
        // and invalidate the iterators.
        std::vector<std::shared_ptr<AnimatorStateBehaviour>> hooks;
        for (auto it = range.first; it != range.second; ++it) hooks.push_back(it->second);
        for (auto& hook : hooks) hook->OnStateExit(*this, leaving);
    }
    state_ = &state;
    clip_ = controller_->FindClip(state.clip);
    // Length reads clip_, so the clip must be set first. Entering at 0.25 of a 2 second clip gives
    // 0.5 seconds.
    time_ = static_cast<double>(normalizedTime) * Length();
    fromStart_ = normalizedTime <= 0.0f;
    // Bumped before the enter hooks run, so that if one of them calls Play, the nested Enter
    // changes the number again and the remaining hooks of this state are skipped.
    ++generation_;
    const uint64_t generation = generation_;
    AnimatorStateInfo entered = GetCurrentAnimatorStateInfo();
    auto range = behaviours_.equal_range(state.name);
    std::vector<std::shared_ptr<AnimatorStateBehaviour>> hooks;
    for (auto it = range.first; it != range.second; ++it) hooks.push_back(it->second);
    for (auto& hook : hooks) {
        if (generation_ != generation) break;
        hook->OnStateEnter(*this, entered);
    }
}

void Animator::Dispatch(const AnimationEvent& event) {
    bool received = false;
    for (auto* receiver : gameObject().GetComponents<AnimationEventReceiver>()) {
        // The call comes first in the expression on purpose: with received in front,
        // short-circuiting would stop at the first component that handled the event.
        received = receiver->ReceiveAnimationEvent(event) || received;
    }
    if (!received && !animationEventTriggered.HasHandlers()) {
        LogWarning(fmt::format("Animator: animation event '{}' of '{}' has no receiver", event.functionName,
                               gameObject().GetSceneObjectPath()));
    }
    animationEventTriggered.Invoke(event);
}

void Animator::FireEvents(double from, double to) {
    if (!clip_ || clip_->events.empty() || to < from) return;
    const uint64_t generation = generation_;
    const double length = clip_->length;
    // The span excludes its start, so an event exactly at the end of one step is not called again
    // by the next. fromStart_ closes that end, which brings in an event at time 0.
    auto due = [&](double at) { return (at > from || (fromStart_ && at >= from)) && at <= to; };
    // Copied: a handler may switch state or controller.
    std::shared_ptr<AnimatorController> keep = controller_;
    const std::vector<AnimationEvent> events = clip_->events;
    if (!clip_->loop || length <= 0.0) {
        for (const auto& event : events) {
            if (generation_ != generation) return;
            if (due(event.time)) Dispatch(event);
        }
        return;
    }
    const double last = std::floor(to / length);
    // A huge step (a wild speed) calls the events of its last loops only.
    const double first = std::max(std::floor(from / length), last - kMaxEventLoops);
    const int loops = static_cast<int>(std::min(last - first, kMaxEventLoops));
    for (int k = 0; k <= loops; ++k) {
        const double loop = first + k;
        for (const auto& event : events) {
            if (generation_ != generation) return;
            if (due(loop * length + event.time)) Dispatch(event);
        }
    }
}

// All conditions must hold, so a transition without any passes at once. A parameter that the
// controller lacks makes the transition fail silently, without the warning Find would give.
bool Animator::ConditionsHold(const AnimatorStateTransition& transition) const {
    for (const auto& condition : transition.conditions) {
        auto it = parameters_.find(StringToHash(condition.parameter));
        if (it == parameters_.end()) return false;
        const Parameter& p = it->second;
        const float value = p.type == Type::Int ? static_cast<float>(p.intValue) : p.floatValue;
        bool holds = false;
        switch (condition.mode) {
            case Mode::If: holds = p.boolValue; break;
            case Mode::IfNot: holds = !p.boolValue; break;
            case Mode::Greater: holds = value > condition.threshold; break;
            case Mode::Less: holds = value < condition.threshold; break;
            // The threshold is rounded, not truncated, so 2.9999 compares as 3.
            case Mode::Equals: holds = p.intValue == static_cast<int>(std::lround(condition.threshold)); break;
            case Mode::NotEqual: holds = p.intValue != static_cast<int>(std::lround(condition.threshold)); break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::TryTransition(float previousNormalized) {
    const float normalized = GetCurrentAnimatorStateInfo().normalizedTime;
    const bool loop = clip_ && clip_->loop;
    auto take = [&](const AnimatorStateTransition& transition) {
        // Matters most for transitions from any state, which would otherwise restart their own
        // target while their conditions hold.
        if (transition.to == state_->name && !transition.canTransitionToSelf) return false;
        if (transition.hasExitTime) {
            const float exit = transition.exitTime;
            // A looping clip passes its exit time once per loop, in the step that crosses it: with
            // exit 0.75, going from 0.6 to 0.8 lifts the floor from -1 to 0. If the conditions
            // fail in that step, the next chance is a loop later. Without looping, the test stays
            // true once the time is reached.
            bool passed = loop ? std::floor(normalized - exit) > std::floor(previousNormalized - exit)
                               : normalized >= exit;
            if (!passed) return false;
        }
        return ConditionsHold(transition);
    };
    // The first pass tries transitions from any state, marked by an empty source, and the second
    // those of the current state. Within a pass the controller's order decides.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& transition : controller_->transitions()) {
            bool anyState = transition.from.empty();
            if (pass == 0 ? !anyState : (anyState || transition.from != state_->name)) continue;
            if (!take(transition)) continue;
            // Only triggers named by the taken transition are used up, and before Enter, so a
            // trigger set again by a hook survives.
            for (const auto& condition : transition.conditions) {
                auto it = parameters_.find(StringToHash(condition.parameter));
                if (it != parameters_.end() && it->second.type == Type::Trigger) it->second.boolValue = false;
            }
            // The target must be a state of the controller, as the result is dereferenced
            // directly. Returning right after ends the walk over a list that a hook may have
            // replaced.
            Enter(*controller_->FindState(transition.to), 0.0f);
            return true;
        }
    }
    return false;
}

void Animator::Advance(float seconds) {
    if (!controller_) return;
    if (!state_) {
        Enter(*controller_->FindState(controller_->defaultState()), 0.0f);
        // An enter hook may have removed or replaced the controller. Otherwise the new state also
        // gets this frame's seconds.
        if (!state_ || !controller_) return;
    }
    const uint64_t generation = generation_;
    // Taken before time moves, since TryTransition compares both ends of the step to find a
    // crossed exit time.
    const float previous = GetCurrentAnimatorStateInfo().normalizedTime;
    const double from = time_;
    // Both speeds multiply: 0.02 seconds at speed 2 in a state of speed 0.5 advances 0.02.
    time_ += static_cast<double>(seconds) * speed_ * state_->speed;
    if (time_ < 0.0) time_ = 0.0;
    FireEvents(from, time_);
    fromStart_ = false;
    // If an event handler switched state, the new state gets no update hooks or transition test
    // until the next frame.
    if (generation_ != generation || !controller_ || !state_) return;
    AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    auto range = behaviours_.equal_range(state_->name);
    std::vector<std::shared_ptr<AnimatorStateBehaviour>> hooks;
    for (auto it = range.first; it != range.second; ++it) hooks.push_back(it->second);
    for (auto& hook : hooks) {
        if (generation_ != generation) return;
        hook->OnStateUpdate(*this, info);
    }
    if (generation_ != generation || !controller_ || !state_) return;
    TryTransition(previous);
}

void Animator::OnFrame() { Advance(Time::deltaTime()); }

}  // namespace engine
