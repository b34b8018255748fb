/*
 * Checks how a span of seconds becomes text in each display mode, and how smart zoom switches the
 * display to a more precise mode. The fixture puts a display and its label on one object. A test
 * sets the mode, and where needed the zoom switch and precision limit, then calls UpdateTimer and
 * reads the label. Zoom stores the mode it picks back into the display, so the result of one
 * update depends on those before it.
 */
#include "gameruntime/scores/TimerDisplay.h"

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Fizzmoor::Common {
namespace {

using Mode = TimerDisplay::DisplayMode;

class TimerDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateGameObject("TimerDisplay");
            display = &object.AddComponent<TimerDisplay>();
            label = &object.AddComponent<engine::ui::Text>();
            display->timerLabel = label;
        });
    }

    engine::testing::TestEngine engine;
    TimerDisplay* display = nullptr;
    engine::ui::Text* label = nullptr;
};

TEST_F(TimerDisplayTest, EachModeFormatsTheSpan) {
    struct Case {
        Mode mode;
        float seconds;
        const char* text;
    };
    // Fractions are cut, not rounded, so 90.7 gives "90". 3725 s is 1 h 2 min 5 s, and the minute
    // mode leaves the hour out. A negative span shows as 0.
    const Case cases[] = {
        {Mode::Second, 90.7f, "90"},
        {Mode::MinuteSecond, 90.0f, "01:30"},
        {Mode::MinuteSecond, 3725.0f, "02:05"},  // minutes of the hour, as the span shows them
        {Mode::HourMinuteSecond, 3725.0f, "01:02:05"},
        {Mode::Second, -4.0f, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        display->displayMode = c.mode;
        display->UpdateTimer(c.seconds);
        EXPECT_EQ(label->text(), c.text);
    }
}

TEST_F(TimerDisplayTest, SmartZoomNarrowsToTheMostPreciseModeTheSpanFillsAndKeepsIt) {
    display->enableSmartZoomIn = true;
    display->displayMode = Mode::Day;
    display->precisionLimit = Mode::Second;
    // 90 s holds no whole day or hour but does hold a whole minute, so the mode goes from Day
    // straight to MinuteSecond.
    display->UpdateTimer(90.0f);
    EXPECT_EQ(display->displayMode, Mode::MinuteSecond);
    EXPECT_EQ(label->text(), "01:30");
    // 45 s does not fill a minute, which leaves seconds as the largest unit.
    display->UpdateTimer(45.0f);
    EXPECT_EQ(display->displayMode, Mode::Second);
    EXPECT_EQ(label->text(), "45");
    // Two hours would fill the hour mode, but the mode does not widen again. The seconds mode then
    // shows the whole span as 7200, not the seconds within a minute.
    display->UpdateTimer(7200.0f);
    EXPECT_EQ(display->displayMode, Mode::Second) << "at the limit it stays";
    EXPECT_EQ(label->text(), "7200");
}

TEST_F(TimerDisplayTest, TheMostPreciseModeTable) {
    struct Case {
        const char* name;
        bool smart;
        Mode mode;
        Mode limit;
        int64_t seconds;
        Mode expected;
    };
    // The largest unit that the span fills decides: 3 * 3600 s holds no day but three hours, and
    // 61 s holds one minute. In the last row the limit equals the mode, so even 5 s cannot narrow
    // it.
    const Case cases[] = {
        {"zoom off keeps the mode", false, Mode::Day, Mode::Second, 30, Mode::Day},
        {"whole days", true, Mode::Day, Mode::Second, 2 * 86400 + 5, Mode::Day},
        {"whole hours", true, Mode::Day, Mode::Second, 3 * 3600, Mode::HourMinuteSecond},
        {"whole minutes", true, Mode::HourMinuteSecond, Mode::Second, 61, Mode::MinuteSecond},
        {"seconds only", true, Mode::MinuteSecond, Mode::Second, 59, Mode::Second},
        {"limit not below the mode", true, Mode::MinuteSecond, Mode::MinuteSecond, 5, Mode::MinuteSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One display serves all rows, so each row writes all three settings and nothing is left
        // over from the row before.
        display->enableSmartZoomIn = c.smart;
        display->displayMode = c.mode;
        display->precisionLimit = c.limit;
        EXPECT_EQ(display->GetMostPreciseDisplayModeFromTimeSpan({c.seconds}), c.expected);
    }
}

TEST_F(TimerDisplayTest, AModeOutsideTheFourIsAnArgumentError) {
    EXPECT_EQ(TimerDisplay::GetPrecisionLevelForDisplayMode(Mode::Day), 3);
    EXPECT_THROW(TimerDisplay::GetPrecisionLevelForDisplayMode(static_cast<Mode>(9)), std::out_of_range);
    display->displayMode = static_cast<Mode>(9);
    // The bad mode is rejected when it is used, not when it is assigned, and the exception passes
    // through UpdateTimer to the caller.
    EXPECT_THROW(display->UpdateTimer(10.0f), std::out_of_range);
    try {
        // -1 tries the side below the valid modes, as 9 did above them; the message has to name
        // the argument.
        TimerDisplay::GetPrecisionLevelForDisplayMode(static_cast<Mode>(-1));
    } catch (const std::out_of_range& error) {
        EXPECT_NE(std::string(error.what()).find("displayMode"), std::string::npos);
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
