/*
 * Checks the points, money and lives scores through their common interface: the text of the value,
 * the label of the last change, and the colours of points. A table of factories builds each kind
 * in the same starting state, so one loop can run the same steps on all of them. SetValue sets a
 * value outright, while UpdateValueByDelta also records the change that labels and colours are
 * taken from.
 */
#include "gameruntime/scores/LivesScore.h"
#include "gameruntime/scores/MoneyScore.h"
#include "gameruntime/scores/PointsScore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Fizzmoor::Common {
namespace {

struct Kind {
    const char* name;
    std::function<std::unique_ptr<IScoreType>()> make;  // player 0, animating, value 0
};

const Kind kKinds[] = {
    {"points", [] { return std::make_unique<PointsScore>(0, true); }},
    {"money", [] { return std::make_unique<MoneyScore>(0, true); }},
    {"lives", [] {
         // Lives start full, at 5 here, so the value is set to 0 to match the other two kinds.
         auto lives = std::make_unique<LivesScore>(0, true, 5);
         lives->SetValue(0);
         return lives;
     }},
};

TEST(ScoreTypesTest, ScoreTextsAndChangeLabels) {
    struct Case {
        const char* kind;
        int value;
        int change;  // applied with UpdateValueByDelta after SetValue(value)
        const char* text;
        std::optional<std::string> changeText;
    };
    // Money puts the minus before the currency sign, so -7 reads "-$7" and a change of -5 reads
    // "-$5". Values are not held at zero: 2 points minus 5 gives "-3", and 0 lives minus 1 gives
    // "-1".
    const Case cases[] = {
        {"points", -7, 0, "-7", std::nullopt},
        {"points", 0, 3, "3", "3"},
        {"points", 10, -5, "5", "-5"},
        {"points", 2, -5, "-3", "-5"},
        {"money", -7, 0, "-$7", std::nullopt},
        {"money", 0, 3, "$3", "$3"},
        {"money", 10, -5, "$5", "-$5"},
        {"money", 0, 0, "$0", std::nullopt},
        {"lives", 5, -1, "4", "-1"},
        {"lives", 0, -1, "-1", "-1"},
        {"lives", 3, 2, "5", "2"},
    };
    for (const Case& c : cases) {
        for (const Kind& kind : kKinds) {
            // Comparing through std::string compares the characters; two const char pointers would
            // compare addresses.
            if (std::string(kind.name) != c.kind) continue;
            SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.value) + " " + std::to_string(c.change));
            auto score = kind.make();
            score->SetValue(c.value);
            // Rows with a change of 0 skip the call, so they test a score that has had no change
            // yet: no label and a last delta of 0.
            if (c.change != 0) score->UpdateValueByDelta(c.change);
            EXPECT_EQ(score->stringValue(), c.text);
            EXPECT_EQ(score->GetDisplayStringForChanged(), c.changeText);
            EXPECT_EQ(score->lastDelta(), c.change);
        }
    }
}

TEST(ScoreTypesTest, SetValueKeepsTheLastChange) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        auto score = kind.make();
        score->UpdateValueByDelta(4);
        // The value jumps from 4 to 20, yet the last delta stays 4 and not 16, because setting a
        // value does not count as a change.
        score->SetValue(20);
        EXPECT_EQ(score->value(), 20);
        EXPECT_EQ(score->lastDelta(), 4);
        EXPECT_TRUE(score->shouldAnimateDelta());
        EXPECT_EQ(score->playerIndex(), 0);
    }
}

TEST(ScoreTypesTest, LivesStartFull) {
    LivesScore lives(1, false, 5);
    EXPECT_EQ(lives.value(), 5);
    EXPECT_EQ(lives.totalLives, 5);
    EXPECT_EQ(lives.stringValue(), "5");
    EXPECT_FALSE(lives.shouldAnimateDelta());
    EXPECT_EQ(lives.playerIndex(), 1);
}

TEST(ScoreTypesTest, PointsChangeColours) {
    PointsScore one(0, true);
    EXPECT_FALSE(one.GetColorForScoreChanged());
    one.UpdateValueByDelta(2);
    EXPECT_EQ(one.GetColorForScoreChanged(), glm::vec4(0.9098039f, 0.9607843f, 0.06666667f, 1.0f));
    // The total is still positive, 2 - 1 = 1, but the colour turns red: it follows the sign of the
    // last change, not the value.
    one.UpdateValueByDelta(-1);
    EXPECT_EQ(one.GetColorForScoreChanged(), glm::vec4(1, 0, 0, 1));
    PointsScore two(1, true);
    // The same gain of 2 gives player index 1 a different colour from index 0, so the colour of a
    // gain depends on the player.
    two.UpdateValueByDelta(2);
    EXPECT_EQ(two.GetColorForScoreChanged(), glm::vec4(0.8509804f, 0.06666667f, 0.9607843f, 1.0f));
}

}  // namespace
}  // namespace Fizzmoor::Common
