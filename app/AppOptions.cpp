/*
 * Turns the command line into an AppOptions value, and matches a scene name the user typed against
 * the registered ones. The parser walks the arguments once, left to right; the first bad one ends
 * it with nullopt and a message in `error`, which stays untouched on success. Position matters for
 * the timed options, because each stores which --after came last before it. A scene name is not
 * checked while parsing: ResolveSceneName does that against a list the caller supplies, and
 * UnknownSceneMessage words the failure.
 */
#include "app/AppOptions.h"

#include "engine/input/KeyCode.h"
#include "foundation/util/GameId.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace app {
namespace {

// from_chars takes no leading space or plus sign and reports overflow through `ec`. It stops at
// the first character that does not fit, so "12x" parses as 12 and only the comparison with the
// end of the text refuses it.
bool ParseLong(const std::string& text, long& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// stod throws on empty or non-numeric text and on a value out of range; the catch turns that into
// false. It reads "5s" as 5 with `used` = 1, and it accepts "inf" and "nan", so the return checks
// both the length and finiteness. `value` may have changed even when the result is false.
bool ParseDouble(const std::string& text, double& value) {
    try {
        size_t used = 0;
        value = std::stod(text, &used);
        return used == text.size() && std::isfinite(value);
    } catch (...) {
        return false;
    }
}

}  // namespace

const char* AppUsage() {
    // Kept by hand beside the branches of ParseAppOptions: a new option needs a change in both
    // places.
    return "usage: jollyhop [--headless] [--fixed-step] [--frames N | --seconds S] [--until TEXT] [--scene NAME] [--log-level debug|info|warning|error]\n"
           "                [--screenshot FILE.png|FILE.jpg] [--poses FILE.json | --video FILE]\n"
           "                [--debug-option NAME=VALUE]... [--backend URL] [--backend-app-id ID]\n"
           "                [--press KEY@SECONDS]... [--type TEXT@SECONDS]... [--screenshot-at SECONDS:FILE]... [--tap X,Y@SECONDS]...\n"
           "                [--after TEXT] [--match-games GAME[,GAME]...] [--profile] [--help]\n";
}

std::optional<AppOptions> ParseAppOptions(const std::vector<std::string>& args, std::string& error) {
    AppOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after the current one and moves `i` onto it, so the loop does not
        // read it as an option. Whatever comes next counts as the value, dashes or not: "--scene
        // --headless" asks for a scene called "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--profile") {
            options.profile = true;
        } else if (arg == "--fixed-step") {
            options.fixedStep = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad option later on the line still ends in an error.
            options.help = true;
        } else if (arg == "--frames") {
            long frames = 0;
            if (!value(text)) return std::nullopt;
            if (!ParseLong(text, frames) || frames < 0) {
                error = "--frames takes a whole number of frames, not '" + text + "'";
                return std::nullopt;
            }
            // Zero passes the check; the optional keeps "0 frames" distinct from "no limit given".
            options.frames = frames;
        } else if (arg == "--seconds") {
            double seconds = 0;
            if (!value(text)) return std::nullopt;
            if (!ParseDouble(text, seconds) || seconds < 0) {
                error = "--seconds takes a number of seconds, not '" + text + "'";
                return std::nullopt;
            }
            options.seconds = seconds;
        } else if (arg == "--until") {
            if (!value(options.until)) return std::nullopt;
            if (options.until.empty()) {
                error = "--until takes the text of a log line to wait for";
                return std::nullopt;
            }
        } else if (arg == "--scene") {
            if (!value(options.scene)) return std::nullopt;
        } else if (arg == "--screenshot") {
            if (!value(options.screenshot)) return std::nullopt;
        } else if (arg == "--poses") {
            if (!value(options.poses)) return std::nullopt;
        } else if (arg == "--video") {
            if (!value(options.video)) return std::nullopt;
        } else if (arg == "--debug-option") {
            if (!value(text)) return std::nullopt;
            // The first '=' splits, so a value may hold more of them: "A=b=c" gives the name "A"
            // and the value "b=c". "A=" is accepted with an empty value, while "=b" has no name
            // and is refused.
            size_t equals = text.find('=');
            if (equals == std::string::npos || equals == 0) {
                error = "--debug-option takes NAME=VALUE, not '" + text + "'";
                return std::nullopt;
            }
            options.debugOptions.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        } else if (arg == "--backend") {
            if (!value(options.backendUrl)) return std::nullopt;
            if (options.backendUrl.rfind("http://", 0) != 0 && options.backendUrl.rfind("https://", 0) != 0) {
                error = "--backend takes an http or https URL, not '" + options.backendUrl + "'";
                return std::nullopt;
            }
        } else if (arg == "--backend-app-id") {
            if (!value(options.backendAppId)) return std::nullopt;
        } else if (arg == "--press") {
            if (!value(text)) return std::nullopt;
            size_t at = text.rfind('@');
            double seconds = 0;
            std::string key = at == std::string::npos ? std::string() : text.substr(0, at);
            if (engine::KeyCodeFromName(key) == engine::KeyCode::None || !ParseDouble(text.substr(at + 1), seconds) ||
                seconds < 0) {
                error = "--press takes a key name (Return, Escape, Space, F3, Alpha6...), '@' and a number of seconds, not '" +
                        text + "'";
                return std::nullopt;
            }
            options.presses.emplace_back(key, seconds);
            // Index of the latest --after, kept parallel to `presses`: every push to one list
            // needs a push to the other. With no --after yet this is 0 - 1 = -1; the cast comes
            // first so that the subtraction is signed.
            options.pressAfter.push_back(static_cast<int>(options.after.size()) - 1);
        } else if (arg == "--type") {
            if (!value(text)) return std::nullopt;
            // The last '@' splits, so the typed text may contain the sign itself: "a@b@3" types
            // "a@b" at 3 seconds.
            size_t at = text.rfind('@');
            double seconds = 0;
            // The text may be a password: the message does not repeat it.
            if (at == std::string::npos || at == 0 || !ParseDouble(text.substr(at + 1), seconds) || seconds < 0) {
                error = "--type takes the text, '@' and a number of seconds";
                return std::nullopt;
            }
            options.typed.emplace_back(text.substr(0, at), seconds);
            options.typedAfter.push_back(static_cast<int>(options.after.size()) - 1);
        } else if (arg == "--screenshot-at") {
            if (!value(text)) return std::nullopt;
            // The first colon splits, since the seconds hold none but a file path may. "2:" has no
            // file name and is refused by the `colon + 1` test.
            size_t colon = text.find(':');
            double seconds = 0;
            if (colon == std::string::npos || colon + 1 >= text.size() || !ParseDouble(text.substr(0, colon), seconds) ||
                seconds < 0) {
                error = "--screenshot-at takes SECONDS:FILE, not '" + text + "'";
                return std::nullopt;
            }
            options.timedScreenshots.emplace_back(seconds, text.substr(colon + 1));
            options.screenshotAfter.push_back(static_cast<int>(options.after.size()) - 1);
        } else if (arg == "--tap") {
            if (!value(text)) return std::nullopt;
            size_t comma = text.find(',');
            size_t at = text.find('@');
            double x = 0, y = 0, seconds = 0;
            if (comma == std::string::npos || at == std::string::npos || at < comma ||
                !ParseDouble(text.substr(0, comma), x) || !ParseDouble(text.substr(comma + 1, at - comma - 1), y) ||
                !ParseDouble(text.substr(at + 1), seconds) || x < 0 || y < 0 || seconds < 0) {
                error = "--tap takes X,Y@SECONDS (window pixels from the top-left), not '" + text + "'";
                return std::nullopt;
            }
            options.taps.push_back({static_cast<float>(x), static_cast<float>(y), seconds});
            options.tapAfter.push_back(static_cast<int>(options.after.size()) - 1);
        } else if (arg == "--after") {
            if (!value(text)) return std::nullopt;
            if (text.empty()) {
                error = "--after takes the text of a log line to count from";
                return std::nullopt;
            }
            options.after.push_back(text);
        } else if (arg == "--match-games") {
            if (!value(text)) return std::nullopt;
            // A repeated --match-games replaces the earlier list instead of adding to it.
            options.matchGames.clear();
            size_t start = 0;
            while (true) {
                const size_t comma = text.find(',', start);
                // One name per pass: from `start` to the next comma, or to the end of the text for
                // the last. Empty pieces, as from a trailing comma, are looked up like any other
                // name.
                const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!Fizzmoor::Common::GameIdMethods::StringToGameId(name)) {
                    error = "--match-games takes game names (RezOzovida, NailedIt...) separated by commas, not '" + text + "'";
                    return std::nullopt;
                }
                options.matchGames.push_back(name);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (arg == "--log-level") {
            if (!value(text)) return std::nullopt;
            if (!engine::Log::ParseLevel(text, options.logLevel)) {
                error = "--log-level takes debug, info, warning or error, not '" + text + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    // Checked after the loop so that the order of the two options does not matter. An option given
    // with an empty value counts as absent here.
    if (!options.poses.empty() && !options.video.empty()) {
        error = "--poses and --video choose the same input; give one of them";
        return std::nullopt;
    }
    return options;
}

std::optional<std::string> ResolveSceneName(const std::string& requested, const std::vector<std::string>& registered) {
    auto lower = [](std::string text) {
        // tolower is undefined for negative values, which a plain char can hold, hence the cast to
        // unsigned char. Letters are lowered byte by byte.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // The exact pass comes first so that two names differing only in case can both be reached.
    if (std::find(registered.begin(), registered.end(), requested) != registered.end()) return requested;
    const std::string wanted = lower(requested);
    for (const std::string& name : registered) {
        // Returns the registered spelling, not the user's; among several matches the first in the
        // list wins.
        if (lower(name) == wanted) return name;
    }
    return std::nullopt;
}

std::string UnknownSceneMessage(const std::string& requested, std::vector<std::string> registered) {
    // The list is a by-value copy, so sorting leaves the caller's order alone. The order is by
    // character code, with capitals before small letters.
    std::sort(registered.begin(), registered.end());
    std::string message = "no scene '" + requested + "'; the scenes are:";
    for (const std::string& name : registered) message += "\n  " + name;
    return message + "\n";
}

}  // namespace app
