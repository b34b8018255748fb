#pragma once

#include "engine/base/Log.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// Command line of jollyhop.
struct AppOptions {
    bool headless = false;
    std::optional<long> frames;       // stop after this many frames
    std::optional<double> seconds;    // stop after this much time (real, or game time with fixedStep)
    // Each frame advances the game by exactly 1/60 s and the loop never waits, so a headless run
    // goes as fast as the machine allows; --seconds, --press, --tap and --screenshot-at then count
    // game time.
    bool fixedStep = false;
    bool profile = false;             // log each frame's profiler samples ("[Profiler] frame N: ...")
    std::string until;                // stop after the frame that logs a line holding this text
    std::string scene;                // start scene; empty: the default road
    engine::LogLevel logLevel = engine::LogLevel::Info;
    std::string screenshot;           // write the last frame here (PNG or JPEG) at exit
    std::string poses;                // body tracking plays this pose recording instead of a camera
    std::string video;                // body tracking reads this video file instead of a camera
    std::vector<std::pair<std::string, std::string>> debugOptions;  // --debug-option NAME=VALUE
    std::string backendUrl;           // the game backend's GraphQL endpoint instead of the configuration's
    std::string backendAppId;         // its application id
    // --press KEY@SECONDS: the key (an engine key name: Return, Escape, F3, Alpha6...) goes down once
    // that much real time has passed.
    std::vector<std::pair<std::string, double>> presses;
    // --type TEXT@SECONDS: the text is typed (into the focused field) once that much time has passed.
    std::vector<std::pair<std::string, double>> typed;
    // --screenshot-at SECONDS:FILE: the frame at that real time is written to FILE.
    std::vector<std::pair<double, std::string>> timedScreenshots;
    // Pointer taps: a point of the window in pixels from its top-left, and the second of the tap.
    struct Tap {
        float x = 0;
        float y = 0;
        double seconds = 0;
    };
    std::vector<Tap> taps;
    // --after TEXT: the --press, --type, --tap and --screenshot-at options that follow it count
    // their seconds from the end of the first frame that logs a line holding TEXT (until the next
    // --after). The index into `after` of each press, typed text, tap and timed screenshot; -1:
    // from the start.
    std::vector<std::string> after;
    std::vector<int> pressAfter;
    std::vector<int> typedAfter;
    std::vector<int> tapAfter;
    std::vector<int> screenshotAfter;
    // --match-games NAME,...: the only mini-games (GameId names) the party match tiles offer;
    // empty: every playable one.
    std::vector<std::string> matchGames;
    bool help = false;
};

// Parses argv; on a bad option returns nullopt and sets `error` to a one-line message.
std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error);

const char* AppUsage();

// The registered scene whose name equals `requested` ignoring letter case (an exact match first);
// nullopt when there is none.
std::optional<std::string> ResolveSceneName(const std::string& requested, const std::vector<std::string>& registered);

// The error of an unknown --scene: the name and every scene that can be started, sorted.
std::string UnknownSceneMessage(const std::string& requested, std::vector<std::string> registered);

}  // namespace app
