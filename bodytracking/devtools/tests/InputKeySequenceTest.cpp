/*
 * Checks the key sequence detector in two ways: most tests feed Detect with hand-written keys and
 * times, so timeouts are exact and need no waiting, and the last one goes through the test
 * engine's input. The helper that builds a sequence also derives its state, so a test gets a
 * detector that is ready for presses.
 */
#include "bodytracking/devtools/InputKeySequence.h"

#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <vector>

namespace Lumo {
namespace {

using engine::KeyCode;

// OnAfterDeserialize comes after the keys are set; without it the ring would be empty and Detect
// would return false for every press.
InputKeySequence Sequence(std::vector<KeyCode> keys, float timeout = 3.0f) {
    InputKeySequence sequence;
    sequence.keySequence = std::move(keys);
    sequence.timeout = timeout;
    sequence.OnAfterDeserialize();
    return sequence;
}

struct Press {
    KeyCode key;  // None: a key that is not watched
    double time;
};

// Feeds presses in order; returns the indexes of the presses that completed the sequence.
std::vector<int> Completions(InputKeySequence& sequence, const std::vector<Press>& presses) {
    // Indexes rather than a count, so a case also pins which press completed the sequence.
    std::vector<int> completed;
    for (size_t i = 0; i < presses.size(); ++i)
        if (sequence.Detect(true, presses[i].key, presses[i].time)) completed.push_back(static_cast<int>(i));
    return completed;
}

TEST(InputKeySequenceTest, CompletesOnlyWithinTheTimeoutAndInOrder) {
    const KeyCode up = KeyCode::UpArrow, ok = KeyCode::Return, pad = KeyCode::JoystickButton0, none = KeyCode::None;
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::vector<int> completed;
    };
    // The limit is inclusive: with the first key at 10.0 and 3 s allowed, a last key at 13.0 still
    // counts since 10 + 3 is not below 13, while one at 14.0 fails. In the stray key case the ring
    // holds None, up, Return at 1.6, so only the three fresh presses that end at index 6 match.
    const std::vector<Case> cases = {
        {"up up and the remote's select within 3 s", {{up, 10.0}, {up, 11.0}, {pad, 12.5}}, {2}},
        {"the same keys over 4 s", {{up, 10.0}, {up, 12.0}, {ok, 14.0}}, {}},
        {"exactly at the limit still counts", {{up, 10.0}, {up, 11.0}, {ok, 13.0}}, {2}},
        {"wrong order", {{up, 1.0}, {ok, 1.5}, {up, 2.0}}, {}},
        {"a stray key breaks it, a fresh sequence completes it",
         {{up, 1.0}, {none, 1.2}, {up, 1.4}, {ok, 1.6}, {up, 2.0}, {up, 2.2}, {ok, 2.4}}, {6}},
        {"after a completion the same last keys do not complete it again",
         {{up, 1.0}, {up, 1.1}, {ok, 1.2}, {up, 1.3}, {ok, 1.4}, {up, 1.5}, {up, 1.6}, {ok, 1.7}}, {2, 7}},
        {"extra presses before the sequence do not matter", {{ok, 1.0}, {ok, 1.1}, {up, 1.2}, {up, 1.3}, {ok, 1.4}}, {4}},
    };
    for (const Case& c : cases) {
        // A new detector for each case, so presses left in one ring cannot leak into the next
        // case.
        InputKeySequence sequence = Sequence({up, up, ok});
        EXPECT_EQ(Completions(sequence, c.presses), c.completed) << c.name;
    }
}

TEST(InputKeySequenceTest, ReturnAndTheRemoteSelectAreOneWatchedKey) {
    InputKeySequence sequence = Sequence({KeyCode::JoystickButton0, KeyCode::A});
    EXPECT_EQ(sequence.expectedKeySequence, (std::vector<KeyCode>{KeyCode::Return, KeyCode::A}));
    // The order follows the key codes and not the sequence, which is why A comes first; the select
    // button alone brings in Return as well.
    EXPECT_EQ(sequence.expectedKeyCodes, (std::vector<KeyCode>{KeyCode::A, KeyCode::Return, KeyCode::JoystickButton0}));
    EXPECT_EQ(InputKeySequence::GetLogicalKeyCode(KeyCode::JoystickButton0), KeyCode::Return);
    EXPECT_EQ(InputKeySequence::GetLogicalKeyCode(KeyCode::B), KeyCode::B);
}

TEST(InputKeySequenceTest, AnEmptySequenceNeverCompletesAndAKeyStormKeepsOneSlotPerKey) {
    InputKeySequence empty = Sequence({});
    // No keys means no slots, and Detect returns before it computes a ring index.
    EXPECT_FALSE(empty.Detect(true, KeyCode::Return, 1.0));
    EXPECT_FALSE(empty.Detect(false, KeyCode::None, 1.0));

    InputKeySequence sequence = Sequence({KeyCode::Alpha1, KeyCode::Alpha2});
    // The last step is i = 99998, which leaves remainder 2 and so presses Alpha1 at 99.998. That
    // press is still in the ring when Alpha2 follows at 100.0.
    for (int i = 0; i < 99999; ++i) sequence.Detect(true, i % 3 ? KeyCode::Alpha1 : KeyCode::None, i * 0.001);
    EXPECT_EQ(sequence.history.size(), 2u);
    EXPECT_TRUE(sequence.Detect(true, KeyCode::Alpha2, 100.0)) << "the storm ended on key 1";
}

// Through the engine's input: the frame's pressed keys, and no key at all, as a game sees them.
TEST(InputKeySequenceTest, ReadsTheEnginesKeysOfTheFrame) {
    engine::testing::TestEngine test;
    test.LoadScene([](engine::Scene&) {});
    InputKeySequence sequence = Sequence({KeyCode::DownArrow, KeyCode::Return}, 5.0f);
    std::vector<bool> results;
    auto frame = [&](KeyCode key) {
        if (key != KeyCode::None) test.PressKey(key);
        // The frame runs before the detector is asked, so that it reads the input of that frame.
        test.RunFrames(1, 0.1);
        results.push_back(sequence.OnUpdateDetectSequence());
    };
    frame(KeyCode::DownArrow);
    frame(KeyCode::None);  // no key this frame: nothing recorded
    // The idle frame before this must leave the ring alone: a recorded None would have pushed
    // DownArrow out of the two slots. The select button stands in for Return.
    frame(KeyCode::JoystickButton0);
    frame(KeyCode::None);
    EXPECT_EQ(results, (std::vector<bool>{false, false, true, false}));
}

}  // namespace
}  // namespace Lumo
