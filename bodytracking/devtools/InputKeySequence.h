#pragma once

#include "engine/input/KeyCode.h"

#include <cstdint>
#include <vector>

namespace Lumo {

// A developer key combination typed on a keyboard or a TV remote: `keySequence` pressed within
// `timeout` seconds. The remote's select button (JoystickButton0) and Return are one key. Call
// OnUpdateDetectSequence once per frame; it is true exactly in the frame that completes the
// sequence. Memory is one slot per key of the sequence, however many keys are pressed. Main thread.
class InputKeySequence {
public:
    struct KeyEvent {
        engine::KeyCode keyCode = engine::KeyCode::None;
        double time = 0;
    };

    float timeout = 3.0f;
    std::vector<engine::KeyCode> keySequence;
    std::vector<engine::KeyCode> expectedKeySequence;
    // The codes watched, in key-code order.
    std::vector<engine::KeyCode> expectedKeyCodes;
    std::vector<KeyEvent> history;
    std::int32_t nextIdx = 0;

    // Derives the expected sequence, the watched codes and an empty history from keySequence.
    void OnAfterDeserialize();
    void OnBeforeSerialize() {}

    // From the engine's input of this frame and its real time since start-up.
    bool OnUpdateDetectSequence();
    // The same with this frame's pressed keys and time given: `anyKeyDown` whether any key at
    // all went down, `keyDown` the first watched key that did (None for none).
    bool Detect(bool anyKeyDown, engine::KeyCode keyDown, double now);
    // The first watched key that went down this frame, or None.
    engine::KeyCode GetKeyDown() const;

    static engine::KeyCode GetLogicalKeyCode(engine::KeyCode keyCode);
    static void AddDetectionKeyCodes(engine::KeyCode keyCode, std::vector<engine::KeyCode>& codes);
};

}  // namespace Lumo
