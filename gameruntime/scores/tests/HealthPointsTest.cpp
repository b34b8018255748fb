/*
 * Checks how hit points turn changes of health into events, and how death, reset and bad maximums
 * are handled. The fixture hooks a listener to each event of one object and writes what arrives
 * into a shared list of strings, so a test can compare both content and order. Tests change health
 * with UpdateHP, then empty the list with Take before the next step. Cases in a loop share that
 * one object, so state carries over unless Reset is called.
 */
#include "gameruntime/scores/HealthPoints.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

// Hit points of 100 with key points at 0.75, 0.5 and 0.25 (given out of order, with two that start
// drops), every event recorded in order as text.
class HealthPointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadScene([this](engine::Scene& scene) {
            health = &scene.CreateGameObject("Block").AddComponent<HealthPoints>();
            for (float value : {0.25f, 1.0f, 0.75f, 0.0f, 0.5f}) {
                auto point = std::make_shared<HealthPoints::KeyPointEvent>();
                point->keyPointValue = value;
                // std::to_string prints six decimals, so four characters keep two of them: 0.5 is
                // recorded as "0.50".
                point->onBelowKeyPoint.Add([this](float v) { events.push_back("below " + std::to_string(v).substr(0, 4)); });
                point->onAboveKeyPoint.Add([this](float v) { events.push_back("above " + std::to_string(v).substr(0, 4)); });
                health->intermediateEventKeyPoints.push_back(point);
            }
            // Five characters here, because damage arrives as a negative fraction: -60 of 100 is
            // recorded as "-0.60".
            health->onDamaged.Add([this](float f) { events.push_back("damaged " + std::to_string(f).substr(0, 5)); });
            health->onHealed.Add([this](float f) { events.push_back("healed " + std::to_string(f).substr(0, 4)); });
            health->onDeath.Add([this] { events.push_back("death"); });
            health->onDeathByPlayer1.Add([this] { events.push_back("death by 1"); });
            health->onDeathByPlayer2.Add([this] { events.push_back("death by 2"); });
        });
        // The key points are sorted and trimmed at start, so this frame must run before a test
        // relies on their order.
        engine.RunFrames(1);
    }

    // Hands over the recorded events and leaves the list empty, so the next check sees just what
    // happened since this call.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    engine::testing::TestEngine engine;
    HealthPoints* health = nullptr;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(HealthPointsTest, StartKeepsTheInnerKeyPointsHighestFirst) {
    ASSERT_EQ(health->intermediateEventKeyPoints.size(), 3u);
    EXPECT_FLOAT_EQ(health->intermediateEventKeyPoints[0]->keyPointValue, 0.75f);
    EXPECT_FLOAT_EQ(health->intermediateEventKeyPoints[2]->keyPointValue, 0.25f);
    EXPECT_EQ(health->currentHealth, 100);
}

TEST_F(HealthPointsTest, AtMostOneKeyPointFiresPerChange) {
    struct Step {
        const char* name;
        int delta;
        Events expected;
    };
    // The rows form one run and cannot be reordered: health goes 100, 40, 25, 75, 80, 50, 75, 75.
    // A fall fires a key point it lands on, as 40 to 25 does with 0.25. A rise fires one it starts
    // from but not one it lands on: 75 to 80 fires 0.75, while 50 to 75 fires 0.5. The key point
    // event comes before the damaged or healed event.
    const Step steps[] = {
        {"100 to 40 crosses 0.75 and 0.5: only the lowest", -60, {"below 0.50", "damaged -0.60"}},
        {"40 to 25 lands on 0.25", -15, {"below 0.25", "damaged -0.15"}},
        {"25 to 75 from a key point crosses 0.25 and 0.5: only the highest", 50, {"above 0.50", "healed 0.50"}},
        {"75 to 80 from exactly 0.75 fires it", 5, {"above 0.75", "healed 0.05"}},
        {"80 to 50 lands on 0.5", -30, {"below 0.50", "damaged -0.30"}},
        {"50 to 75 up to exactly 0.75 does not", 25, {"above 0.50", "healed 0.25"}},
        {"no change", 0, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        health->UpdateHP(step.delta);
        EXPECT_EQ(Take(), step.expected);
    }
    EXPECT_EQ(health->currentHealth, 75);
}

TEST_F(HealthPointsTest, DeathCreditsTheLastHitterAndEndsChanges) {
    struct Case {
        const char* name;
        std::vector<ObjectLabel::Key> labels;
        Events deathEvents;
    };
    const Case cases[] = {
        {"player one", {ObjectLabel::Key::PlayerOne}, {"death", "death by 1"}},
        {"player two", {ObjectLabel::Key::Positive, ObjectLabel::Key::PlayerTwo}, {"death", "death by 2"}},
        {"both labels credit player one", {ObjectLabel::Key::PlayerTwo, ObjectLabel::Key::PlayerOne}, {"death", "death by 1"}},
        {"nobody", {}, {"death"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the object dead, and a dead object ignores changes, so without this
        // reset the next hit would record nothing.
        health->Reset();
        health->UpdateLastHitByObjectLabels(c.labels);
        // 100 - 120 = -20, so a single hit kills from full health and also shows that the value
        // may go below zero.
        health->UpdateHP(-120);
        Events seen = Take();
        // The longest expected tail has two entries; this guards the iterator arithmetic below
        // from stepping in front of the list.
        ASSERT_GE(seen.size(), 2u);
        // Only the end of the list is compared, since the same hit also records damage before the
        // death. For "nobody" the tail is "death" alone, which proves that no credit event follows
        // it.
        Events tail(seen.end() - static_cast<long>(c.deathEvents.size()), seen.end());
        EXPECT_EQ(tail, c.deathEvents);
        EXPECT_TRUE(health->hasDied);
        EXPECT_EQ(health->currentHealth, -20) << "not clamped";
        health->UpdateHP(50);
        EXPECT_TRUE(Take().empty()) << "healing after death does nothing";
        EXPECT_EQ(health->currentHealth, -20);
    }
    health->Reset();
    EXPECT_FALSE(health->hasDied);
    EXPECT_TRUE(health->lastHitByObjectLabels.empty());
    EXPECT_EQ(health->currentHealth, 100);
}

TEST_F(HealthPointsTest, RandomMaximumComesFromTheHalfOpenRange) {
    health->randomHealth = true;
    health->randomHealthLowerBound = 3;
    health->randomHealthUpperBound = 5;
    // If 5 could be drawn too, 40 even draws would miss it with a chance of (2/3)^40, less than
    // one in ten million, so a pass is strong evidence that the upper bound is excluded.
    for (int i = 0; i < 40; ++i) {
        health->SetupMaximumHealth();
        EXPECT_TRUE(health->maximumHealth == 3 || health->maximumHealth == 4) << health->maximumHealth;
        EXPECT_EQ(health->currentHealth, health->maximumHealth);
    }
}

// Bad input: a maximum that is not positive would make every fraction infinite or NaN.
TEST_F(HealthPointsTest, ANonPositiveMaximumIsLoggedAndReplaced) {
    struct Case {
        const char* name;
        bool random;
        int maximum, lower, upper;
        const char* log;
    };
    const Case cases[] = {
        {"zero maximum", false, 0, 50, 100, "a maximum health of 0 is not positive"},
        {"negative maximum", false, -5, 50, 100, "a maximum health of -5 is not positive"},
        {"empty random range", true, 100, -3, -3, "empty random range [-3, -3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        health->randomHealth = c.random;
        health->maximumHealth = c.maximum;
        health->randomHealthLowerBound = c.lower;
        health->randomHealthUpperBound = c.upper;
        // Reset works out the maximum again from the fields above, so they have to be set first.
        health->Reset();
        EXPECT_TRUE(engine.log().Contains(c.log));
        EXPECT_GT(health->maximumHealth, 0);
        // Dying from one point shows that the replacement maximum is 1. In the empty range row
        // this also shows that the configured 100 is not used as a fallback.
        health->UpdateHP(-1);
        EXPECT_TRUE(health->hasDied) << "one point of damage kills a one-point object";
        Take();
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
