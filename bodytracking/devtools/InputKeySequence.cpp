/*
 * Recognises a key combination by keeping the last presses in a ring with one slot per expected
 * key and comparing the whole ring on each press. OnAfterDeserialize has to run after keySequence
 * is set, because Detect relies on the expected keys and the ring it derives.
 */
#include "bodytracking/devtools/InputKeySequence.h"

#include "engine/input/Input.h"
#include "engine/time/Time.h"

#include <algorithm>

namespace Lumo {

engine::KeyCode InputKeySequence::GetLogicalKeyCode(engine::KeyCode keyCode) {
    return keyCode == engine::KeyCode::JoystickButton0 ? engine::KeyCode::Return : keyCode;
}

void InputKeySequence::AddDetectionKeyCodes(engine::KeyCode keyCode, std::vector<engine::KeyCode>& codes) {
    auto add = [&codes](engine::KeyCode code) {
        const auto at = std::lower_bound(codes.begin(), codes.end(), code);
        if (at == codes.end() || *at != code) codes.insert(at, code);
    };
    if (keyCode == engine::KeyCode::Return || keyCode == engine::KeyCode::JoystickButton0) {
        add(engine::KeyCode::Return);
        add(engine::KeyCode::JoystickButton0);
        return;
    }
    add(keyCode);
}

void InputKeySequence::OnAfterDeserialize() {
    expectedKeySequence.clear();
    expectedKeyCodes.clear();
    for (engine::KeyCode key : keySequence) {
        expectedKeySequence.push_back(GetLogicalKeyCode(key));
        AddDetectionKeyCodes(key, expectedKeyCodes);
    }
    history.assign(keySequence.size(), KeyEvent{});
    nextIdx = 0;
}

engine::KeyCode InputKeySequence::GetKeyDown() const {
    // The list is sorted, so when several watched keys go down in one frame the lowest key code is
    // reported.
    for (engine::KeyCode code : expectedKeyCodes)
        if (engine::Input::KeyDown(code)) return code;
    return engine::KeyCode::None;
}

bool InputKeySequence::OnUpdateDetectSequence() {
    const engine::Input* input = engine::Input::Current();
    if (!input || !input->anyKeyDown()) return false;
    return Detect(true, GetKeyDown(), engine::Time::realtimeSinceStartup());
}

bool InputKeySequence::Detect(bool anyKeyDown, engine::KeyCode keyDown, double now) {
    // An empty ring must stop here, as the modulo below would divide by zero.
    if (!anyKeyDown || history.empty() || history.size() != expectedKeySequence.size()) return false;
    const auto ring = static_cast<std::int32_t>(history.size());
    // Brings any stored index into range, negative ones too: with 3 slots, -1 becomes 2.
    nextIdx = ((nextIdx % ring) + ring) % ring;
    history[static_cast<std::size_t>(nextIdx)] = {GetLogicalKeyCode(keyDown), now};
    nextIdx = (nextIdx + 1) % ring;
    for (std::int32_t i = ring - 1; i >= 0; --i) {
        // nextIdx now points at the oldest slot, so i = 0 is the oldest press and the walk runs
        // from newest to oldest.
        const KeyEvent& event = history[static_cast<std::size_t>((i + nextIdx) % ring)];
        if (event.time + timeout < now) return false;
        if (event.keyCode != expectedKeySequence[static_cast<std::size_t>(i)]) return false;
    }
    // Emptied so that a finished hit cannot feed the next one: for the sequence A, A a third A
    // alone does not complete it.
    history.assign(history.size(), KeyEvent{});
    return true;
}

}  // namespace Lumo
