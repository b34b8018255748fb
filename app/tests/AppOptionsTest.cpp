/*
 * Checks the command-line layer that main relies on: turning arguments into AppOptions, refusing
 * bad ones with a message, and matching scene names. The parser gets an argument list without the
 * program name and returns either the options or nothing plus an error text. Each call stands
 * alone, so the tests need no engine and share no state. Much of the checking concerns the
 * parallel lists that tie each timed action to the --after text before it, which main reads by
 * common index.
 */
#include "app/AppOptions.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Parses several separate command lines, because some options would get in each other's way or
// need their defaults checked. Each successful parse is asserted before its result is
// dereferenced, with the parser's message shown on failure.
TEST(AppOptionsTest, ParsesEveryOption) {
    std::string error;
    auto options = ParseAppOptions({"--headless", "--frames", "120", "--scene", "PartyLanding", "--log-level", "debug",
                                    "--screenshot", "out.png", "--debug-option", "fastGames=true", "--debug-option",
                                    "guaranteedGame=NailedIt"},
                                   error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_EQ(options->frames, 120);
    EXPECT_EQ(options->scene, "PartyLanding");
    EXPECT_EQ(options->logLevel, engine::LogLevel::Debug);
    EXPECT_EQ(options->screenshot, "out.png");
    // An option not given stays empty instead of becoming 0; main tests for a value first, and a 0
    // would stop the run before its first frame.
    EXPECT_FALSE(options->seconds);
    // Repeating --debug-option adds a pair each time and keeps the order given, so guaranteedGame
    // is at index 1.
    ASSERT_EQ(options->debugOptions.size(), 2u);
    EXPECT_EQ(options->debugOptions[1].first, "guaranteedGame");
    EXPECT_EQ(options->debugOptions[1].second, "NailedIt");
    EXPECT_TRUE(options->poses.empty());
    EXPECT_FALSE(options->fixedStep) << "real time unless asked";
    EXPECT_FALSE(options->profile) << "no profiler log unless asked";

    auto road = ParseAppOptions({"--backend", "http://127.0.0.1:21330/graphql", "--backend-app-id", "jhtest", "--press",
                                 "Return@8.5", "--screenshot-at", "1.5:splash.png"},
                                error);
    ASSERT_TRUE(road) << error;
    EXPECT_FALSE(road->fixedStep);
    EXPECT_TRUE(road->until.empty());
    auto stepped = ParseAppOptions({"--headless", "--fixed-step", "--seconds", "40", "--until", "State updated to Ended"}, error);
    ASSERT_TRUE(stepped) << error;
    EXPECT_TRUE(stepped->fixedStep);
    auto profiled = ParseAppOptions({"--headless", "--profile"}, error);
    ASSERT_TRUE(profiled) << error;
    EXPECT_TRUE(profiled->profile);
    EXPECT_EQ(stepped->seconds, 40.0);
    EXPECT_EQ(stepped->until, "State updated to Ended");
    EXPECT_EQ(road->backendUrl, "http://127.0.0.1:21330/graphql");
    EXPECT_EQ(road->backendAppId, "jhtest");
    ASSERT_EQ(road->presses.size(), 1u);
    // A key press is stored as name then seconds, a timed screenshot as seconds then file. Both
    // follow the order in which the option is written.
    EXPECT_EQ(road->presses[0], (std::pair<std::string, double>{"Return", 8.5}));
    ASSERT_EQ(road->timedScreenshots.size(), 1u);
    EXPECT_EQ(road->timedScreenshots[0], (std::pair<double, std::string>{1.5, "splash.png"}));

    auto taps = ParseAppOptions({"--press", "LeftArrow@2", "--tap", "640,533.5@27"}, error);
    ASSERT_TRUE(taps) << error;
    EXPECT_EQ(taps->presses[0], (std::pair<std::string, double>{"LeftArrow", 2.0}));
    ASSERT_EQ(taps->taps.size(), 1u);
    EXPECT_EQ(taps->taps[0].x, 640.0f);
    // Compared exactly, which holds because 533.5 has an exact binary form; a value such as 533.1
    // would differ between float and double.
    EXPECT_EQ(taps->taps[0].y, 533.5f);
    EXPECT_EQ(taps->taps[0].seconds, 27.0);

    auto video = ParseAppOptions({"--video", "clip.mp4"}, error);
    ASSERT_TRUE(video) << error;
    EXPECT_EQ(video->video, "clip.mp4");
    auto poses = ParseAppOptions({"--poses", "two.json"}, error);
    ASSERT_TRUE(poses) << error;
    EXPECT_EQ(poses->poses, "two.json");

    auto games = ParseAppOptions({"--match-games", "RezOzovida,NailedIt"}, error);
    ASSERT_TRUE(games) << error;
    EXPECT_EQ(games->matchGames, (std::vector<std::string>{"RezOzovida", "NailedIt"}));
    // An empty list stands for no restriction, so the default is not a list of all the names.
    EXPECT_TRUE(ParseAppOptions({}, error)->matchGames.empty()) << "every playable game by default";
}

// Each case must fail and name the right reason. Only a fragment of the message is compared, so
// the wording around it can change freely.
TEST(AppOptionsTest, RejectsBadInputWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;
    };
    // Some cases look almost valid: "nan" is accepted by common number parsers, "RezOzovida," ends
    // in an empty name, and --poses and --video are each fine alone but not together. "Enter" is
    // refused as a key name although "Return" is accepted.
    const Case cases[] = {
        {{"--frames"}, "needs a value"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-3"}, "whole number"},
        {{"--seconds", "nan"}, "number of seconds"},
        {{"--until", ""}, "text of a log line"},
        {{"--log-level", "loud"}, "debug, info, warning or error"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"--debug-option", "fastGames"}, "NAME=VALUE"},
        {{"--debug-option", "=1"}, "NAME=VALUE"},
        {{"--poses"}, "needs a value"},
        {{"--poses", "a.json", "--video", "b.mp4"}, "give one of them"},
        {{"--backend", "ftp://127.0.0.1/graphql"}, "http or https URL"},
        {{"--press", "Enter@3"}, "a key name"},
        {{"--press", "Return@soon"}, "a key name"},
        {{"--press", "Return"}, "a key name"},
        {{"--tap", "640@3"}, "X,Y@SECONDS"},
        {{"--tap", "640,360"}, "X,Y@SECONDS"},
        {{"--tap", "640,-1@3"}, "X,Y@SECONDS"},
        {{"--screenshot-at", "shot.png"}, "SECONDS:FILE"},
        {{"--screenshot-at", "-1:shot.png"}, "SECONDS:FILE"},
        {{"--match-games", "DedUvuveda"}, "game names"},
        {{"--match-games", "RezOzovida,"}, "game names"},
        {{"--match-games"}, "needs a value"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by the one before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(ParseAppOptions(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// An anchor is the index of the latest --after before the option, or -1 when there is none. Here
// Return comes before both and gets -1, the winner.png shot and the tap follow the first and get
// 0, and videos.png, Escape and the typed text follow the second and get 1.
TEST(AppOptionsTest, AfterAnchorsTheTimedOptionsThatFollowIt) {
    std::string error;
    auto options = ParseAppOptions({"--press", "Return@10", "--after", "the match ended", "--screenshot-at", "1.5:winner.png",
                                    "--tap", "946,626@2", "--after", "VideoExportView", "--screenshot-at", "1:videos.png",
                                    "--press", "Escape@3", "--type", "hunter2@0.5"},
                                   error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->after, (std::vector<std::string>{"the match ended", "VideoExportView"}));
    // Index i here belongs to presses[i], so this list must grow with every --press, including
    // those with no anchor.
    EXPECT_EQ(options->pressAfter, (std::vector<int>{-1, 1}));
    EXPECT_EQ(options->typedAfter, (std::vector<int>{1}));
    EXPECT_EQ(options->screenshotAfter, (std::vector<int>{0, 1}));
    EXPECT_EQ(options->tapAfter, (std::vector<int>{0}));
    EXPECT_FALSE(ParseAppOptions({"--after", ""}, error));
    EXPECT_NE(error.find("text of a log line"), std::string::npos) << error;
    EXPECT_FALSE(ParseAppOptions({"--after"}, error));
}

// Letter case is ignored but the whole name must match: "copycat" finds CopyCat and not copycat2,
// while "CopyCa" and "Copy Cat" find nothing. The result is the registered spelling, which main
// passes to the engine.
TEST(AppOptionsTest, SceneNamesIgnoreLetterCase) {
    const std::vector<std::string> registered{"PartyLanding", "CopyCat", "copycat2", "RezOzovida"};
    struct Case {
        std::string requested;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"CopyCat", "CopyCat"},     {"copycat", "CopyCat"}, {"COPYCAT", "CopyCat"}, {"copycat2", "copycat2"},
        {"rezozovida", "RezOzovida"}, {"partylanding", "PartyLanding"}, {"Copy Cat", std::nullopt},
        {"CopyCa", std::nullopt},   {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveSceneName(c.requested, registered), c.expected) << c.requested;
}

// The names are passed in unsorted to show that the message sorts them. It ends in a newline
// because main prints it without adding one.
TEST(AppOptionsTest, UnknownSceneMessageListsEverySceneSorted) {
    const std::string message = UnknownSceneMessage("Nope", {"RezOzovida", "CopyCat", "PartyLanding"});
    EXPECT_EQ(message, "no scene 'Nope'; the scenes are:\n  CopyCat\n  PartyLanding\n  RezOzovida\n");
}

TEST(AppOptionsTest, TypedTextKeepsItsAtSignsAndAnErrorNeverRepeatsIt) {
    std::string error;
    auto options = ParseAppOptions({"--type", "pa@ss word@1.5", "--type", "x@0"}, error);
    ASSERT_TRUE(options) << error;
    ASSERT_EQ(options->typed.size(), 2u);
    EXPECT_EQ(options->typed[0], (std::pair<std::string, double>{"pa@ss word", 1.5}));
    EXPECT_EQ(options->typed[1], (std::pair<std::string, double>{"x", 0.0}));
    // In turn: no time, a time that is no number, no text, and a negative time. The text may be a
    // password and main prints the error to stderr, so no message may quote it.
    for (const char* bad : {"secret-without-time", "secret@soon", "@3", "secret@-1"}) {
        // Cleared so that the check for a non-empty message proves that this call wrote one.
        error.clear();
        EXPECT_FALSE(ParseAppOptions({"--type", bad}, error)) << bad;
        EXPECT_EQ(error.find("secret"), std::string::npos) << error;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace app
