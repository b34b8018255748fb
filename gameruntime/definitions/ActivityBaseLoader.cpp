/*
 * Turns JSON assets into game definitions and match settings by laying the fields present over
 * objects that already hold the code defaults. Load creates a definition, gives it the default
 * match settings and passes the file's object to Apply, which hands each field to the Read
 * overload for its type or to a reader of its own. A metagameConfig name leads on to
 * LoadMetagameConfig, which reads a second file and caches the result for other definitions to
 * share.
 */
#include "gameruntime/definitions/ActivityBaseLoader.h"

#include "engine/base/Log.h"
#include "engine/storage/AppPaths.h"
#include "foundation/config/BuiltInResources.h"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string_view>

namespace Fizzmoor::Common {
namespace {

using Condition = ActivityBase::VideoRecordingCondition;
using json = nlohmann::json;

// Built on first use, so it is ready whenever the first load happens. Access takes no lock, so
// loads and ClearCache must not run at the same time.
std::map<std::string, std::shared_ptr<const BestOfNMetagameConfig>>& MetagameCache() {
    static std::map<std::string, std::shared_ptr<const BestOfNMetagameConfig>> cache;
    return cache;
}

void Warn(const std::string& context, std::string_view field, std::string_view expected) {
    engine::LogWarning(fmt::format("{}{}: field \"{}\" is not {}; keeping its default", ActivityBaseLoader::kLogPrefix,
                                   context, field, expected));
}

// Each reader leaves `out` unchanged (and logs) when the field is present with the wrong type.
void Read(const json& object, const char* field, bool& out, const std::string& context) {
    // An absent field is normal and returns without a log line. A present one must be a JSON
    // boolean: 0 or "true" warns.
    auto it = object.find(field);
    if (it == object.end()) return;
    if (it->is_boolean()) {
        out = it->get<bool>();
    } else {
        Warn(context, field, "a boolean");
    }
}

void Read(const json& object, const char* field, float& out, const std::string& context) {
    auto it = object.find(field);
    if (it == object.end()) return;
    // Whole numbers count too, so 30 and 30.0 both work for a float field.
    if (it->is_number()) {
        out = it->get<float>();
    } else {
        Warn(context, field, "a number");
    }
}

void Read(const json& object, const char* field, int32_t& out, const std::string& context) {
    auto it = object.find(field);
    if (it == object.end()) return;
    // The range is tested on 64 bits before narrowing, so 2147483648 is reported instead of
    // wrapping to -2147483648. 30.0 parses as a floating-point number and is reported too,
    // although its value is whole.
    if (it->is_number_integer() && it->get<int64_t>() >= INT32_MIN && it->get<int64_t>() <= INT32_MAX) {
        out = it->get<int32_t>();
    } else {
        Warn(context, field, "a 32-bit integer");
    }
}

// null counts as a wrong type here; the optional overload below accepts it. The type of the target
// field picks the overload, so changing a field's type also changes what its JSON may hold.
void Read(const json& object, const char* field, std::string& out, const std::string& context) {
    auto it = object.find(field);
    if (it == object.end()) return;
    if (it->is_string()) {
        out = it->get<std::string>();
    } else {
        Warn(context, field, "a text");
    }
}

// null clears the value: the field is explicitly unset.
void Read(const json& object, const char* field, std::optional<std::string>& out, const std::string& context) {
    auto it = object.find(field);
    if (it == object.end()) return;
    if (it->is_null()) {
        out.reset();
    } else if (it->is_string()) {
        out = it->get<std::string>();
    } else {
        Warn(context, field, "a text or null");
    }
}

void Read(const json& object, const char* field, std::vector<std::string>& out, const std::string& context) {
    auto it = object.find(field);
    if (it == object.end()) return;
    if (!it->is_array()) {
        Warn(context, field, "a list of texts");
        return;
    }
    // Collected apart and moved over once every item has proved to be text, so ["a", 5] leaves the
    // old list whole rather than half replaced. An empty array is valid and empties the list.
    std::vector<std::string> values;
    for (const json& item : *it) {
        if (!item.is_string()) {
            Warn(context, field, "a list of texts");
            return;
        }
        values.push_back(item.get<std::string>());
    }
    out = std::move(values);
}

// An enumeration given by member name or by value; `names` lists (name, value) pairs.
template <class E>
void ReadEnum(const json& object, const char* field, E& out, const std::string& context,
              std::initializer_list<std::pair<const char*, E>> names) {
    auto it = object.find(field);
    if (it == object.end()) return;
    // Names must match exactly, including case. A number is compared with the listed values, so
    // one without a named member ends in the warning and is not cast into the enumeration.
    for (const auto& [name, value] : names) {
        if ((it->is_string() && it->get<std::string>() == name) ||
            (it->is_number_integer() && it->get<int64_t>() == static_cast<int64_t>(value))) {
            out = value;
            return;
        }
    }
    Warn(context, field, "a member of its enumeration");
}

void ReadThumbnailTiming(const json& object, ActivityBase& activity, const std::string& context) {
    using Timing = ActivityBase::ThumbnailCaptureTiming;
    static constexpr const char* kField = "thumbnailCaptureTiming";
    auto it = object.find(kField);
    if (it == object.end()) return;
    static const std::pair<const char*, Timing> kFlags[] = {{"None", Timing::None},
                                                             {"PositiveScore", Timing::PositiveScore},
                                                             {"NegativeScore", Timing::NegativeScore},
                                                             {"GainHealth", Timing::GainHealth},
                                                             {"LoseHealth", Timing::LoseHealth}};
    // The number form holds the flags already combined as bits, and 0..15 covers every combination
    // of four bits. Others, such as 16 or -1, fall through to the warning at the end.
    if (it->is_number_integer()) {
        int64_t bits = it->get<int64_t>();
        if (bits >= 0 && bits <= 15) {
            activity.thumbnailCaptureTiming = static_cast<Timing>(bits);
            return;
        }
    } else if (it->is_array()) {
        // An empty list leaves this as it is and is valid, so it sets None.
        Timing timing = Timing::None;
        bool valid = true;
        for (const json& item : *it) {
            bool known = false;
            for (const auto& [name, flag] : kFlags) {
                if (item.is_string() && item.get<std::string>() == name) {
                    timing = timing | flag;
                    known = true;
                }
            }
            // One unknown item spoils the whole list: ["GainHealth", "Other"] changes nothing
            // instead of applying GainHealth alone.
            valid = valid && known;
        }
        if (valid) {
            activity.thumbnailCaptureTiming = timing;
            return;
        }
    }
    Warn(context, kField, "a list of flag names or a flag value 0..15");
}

// Replaces the whole list or leaves it alone. An item that isn't an object rejects the list, but a
// bad field inside an object just keeps that field's default and the condition is still added.
void ReadConditions(const json& object, ActivityBase& activity, const std::string& context) {
    static constexpr const char* kField = "videoRecordingConditions";
    auto it = object.find(kField);
    if (it == object.end()) return;
    if (!it->is_array()) {
        Warn(context, kField, "a list of conditions");
        return;
    }
    std::vector<Condition> conditions;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& item = (*it)[i];
        std::string where = fmt::format("{} {}[{}]", context, kField, i);
        if (!item.is_object()) {
            Warn(context, kField, "a list of condition objects");
            return;
        }
        // Fresh for each item, so a field left out gets its default and not the previous item's
        // value.
        Condition condition;
        ReadEnum(item, "conditionType", condition.conditionType, where,
                 {{"Score", Condition::ConditionType::Score}, {"Time", Condition::ConditionType::Time}});
        Read(item, "startDelay", condition.startDelay, where);
        ReadEnum(item, "scoreUpdateMechanism", condition.scoreUpdateMechanism, where,
                 {{"Increment", Condition::ScoreUpdateMechanism::Increment},
                  {"Decrement", Condition::ScoreUpdateMechanism::Decrement}});
        Read(item, "targetScore", condition.targetScore, where);
        Read(item, "isFulfilled", condition.isFulfilled, where);
        conditions.push_back(condition);
    }
    activity.videoRecordingConditions = std::move(conditions);
}

std::shared_ptr<engine::AudioClip> LoadSound(const json& object, const char* field, const std::string& context) {
    std::string relative;
    Read(object, field, relative, context);
    // Also taken when the field had the wrong type, which Read has already logged.
    if (relative.empty()) return nullptr;
    // A leading '/' would make the join below drop the streaming assets folder, and ".." could
    // climb out of it. The search finds ".." anywhere, so a name such as "a..b.wav" is refused as
    // well.
    if (relative.find("..") != std::string::npos || relative.front() == '/') {
        engine::LogWarning(fmt::format("{}{}: refused sound path '{}'", ActivityBaseLoader::kLogPrefix, context, relative));
        return nullptr;
    }
    // Catching a failed load here turns a lost sound into a log line and lets the rest of the
    // settings be read.
    try {
        return engine::AudioClip::Load((engine::AppPaths::StreamingAssetsPath() / relative).string());
    } catch (const std::exception& error) {
        engine::LogWarning(fmt::format("{}{}: no sound '{}': {}", ActivityBaseLoader::kLogPrefix, context, relative,
                                       error.what()));
        return nullptr;
    }
}

// Returns a value only for a JSON object, so callers can look up fields directly. Both failures
// are logged here, and callers need no message of their own.
std::optional<json> LoadObject(const std::string& path) {
    std::optional<json> document = BuiltInResources::LoadJson(path);
    if (!document) {
        engine::LogWarning(fmt::format("{}no readable asset \"{}\"; using the defaults", ActivityBaseLoader::kLogPrefix,
                                       path));
        return std::nullopt;
    }
    if (!document->is_object()) {
        engine::LogWarning(fmt::format("{}asset \"{}\" is not a JSON object; using the defaults",
                                       ActivityBaseLoader::kLogPrefix, path));
        return std::nullopt;
    }
    return document;
}

}  // namespace

std::string ActivityBaseLoader::AssetPath(GameId id) { return "games/" + GameIdMethods::Name(id) + ".json"; }

std::shared_ptr<ActivityBase> ActivityBaseLoader::Load(GameId id) {
    auto activity = std::make_shared<ActivityBase>();
    activity->id = id;
    // Set before Apply, so a file without metagameConfig keeps these settings, a name replaces
    // them and null clears them.
    activity->metagameConfig = LoadMetagameConfig(kDefaultMetagameConfig);
    std::string path = AssetPath(id);
    if (std::optional<json> document = LoadObject(path)) Apply(*document, *activity, path);
    // Apply takes over the id in the file, so a file copied from another game would label this
    // definition wrongly. The requested id is put back, while the other fields stay applied.
    if (activity->id != id) {
        engine::LogWarning(fmt::format("{}{}: names the game {}; kept as {}", kLogPrefix, path,
                                       GameIdMethods::Name(activity->id), GameIdMethods::Name(id)));
        activity->id = id;
    }
    return activity;
}

std::vector<std::shared_ptr<ActivityBase>> ActivityBaseLoader::LoadAll() {
    std::vector<std::shared_ptr<ActivityBase>> all;
    // A missing file still yields a definition with defaults, so the list has an entry for each
    // id.
    for (GameId id : GameIdMethods::AllValues()) all.push_back(Load(id));
    return all;
}

// Fields are applied one by one, so a bad one neither undoes those before it nor stops those after
// it.
void ActivityBaseLoader::Apply(const json& json, ActivityBase& activity, const std::string& context) {
    if (!json.is_object()) {
        engine::LogWarning(fmt::format("{}{}: not a JSON object; nothing applied", kLogPrefix, context));
        return;
    }
    // Only a member name is accepted; a number warns, unlike in ReadEnum.
    if (auto it = json.find("id"); it != json.end()) {
        std::optional<GameId> id = it->is_string() ? GameIdMethods::StringToGameId(it->get<std::string>()) : std::nullopt;
        if (!id) {
            Warn(context, "id", "a game id member name");
        } else {
            activity.id = *id;
        }
    }
    Read(json, "localizedName", activity.localizedName, context);
    Read(json, "sceneName", activity.sceneName, context);
    Read(json, "thumbnail", activity.thumbnail, context);
    Read(json, "gameIcon", activity.gameIcon, context);
    Read(json, "videos", activity.videos, context);
    Read(json, "localizedVideoNotes", activity.localizedVideoNotes, context);
    Read(json, "introAudio", activity.introAudio, context);
    Read(json, "shouldPlayIntroAudio", activity.shouldPlayIntroAudio, context);
    Read(json, "introPlayAnimation", activity.introPlayAnimation, context);
    Read(json, "localizedShortRule", activity.localizedShortRule, context);
    Read(json, "defaultWeight", activity.defaultWeight, context);
    Read(json, "hasSpecialBoost", activity.hasSpecialBoost, context);
    Read(json, "boostUntilVersion", activity.boostUntilVersion, context);
    Read(json, "boostWeight", activity.boostWeight, context);
    Read(json, "perPlayDecreaseRate", activity.perPlayDecreaseRate, context);
    Read(json, "perIdleIncreaseRate", activity.perIdleIncreaseRate, context);
    Read(json, "enableTimeLimit", activity.enableTimeLimit, context);
    Read(json, "overrideMetagameTimeLimit", activity.overrideMetagameTimeLimit, context);
    Read(json, "customTimeLimit", activity.customTimeLimit, context);
    if (auto it = json.find("metagameConfig"); it != json.end()) {
        // An empty name goes to the warning branch and keeps the current settings.
        if (it->is_string() && !it->get<std::string>().empty()) {
            activity.metagameConfig = LoadMetagameConfig(it->get<std::string>());
        } else if (it->is_null()) {
            // Leaves the definition with no match settings at all, so readers of metagameConfig
            // must allow for nullptr.
            activity.metagameConfig.reset();
        } else {
            Warn(context, "metagameConfig", "the name of a match settings asset");
        }
    }
    Read(json, "enableMaxScoreLimit", activity.enableMaxScoreLimit, context);
    Read(json, "scoreMaximum", activity.scoreMaximum, context);
    Read(json, "enableMinScoreLimit", activity.enableMinScoreLimit, context);
    Read(json, "scoreMinimum", activity.scoreMinimum, context);
    Read(json, "allowSinglePlayerInDebug", activity.allowSinglePlayerInDebug, context);
    ReadEnum(json, "conditionOperator", activity.conditionOperator, context,
             {{"Or", ActivityBase::ConditionOperator::Or}, {"And", ActivityBase::ConditionOperator::And}});
    ReadConditions(json, activity, context);
    Read(json, "recordingDelay", activity.recordingDelay, context);
    Read(json, "minVideoDuration", activity.minVideoDuration, context);
    Read(json, "maxVideoDuration", activity.maxVideoDuration, context);
    ReadThumbnailTiming(json, activity, context);
    Read(json, "captureCooldown", activity.captureCooldown, context);
    Read(json, "description", activity.description, context);
    Read(json, "subtitle", activity.subtitle, context);
    Read(json, "shortRule", activity.shortRule, context);
    Read(json, "videoNotes", activity.videoNotes, context);
    Read(json, "playButtonText", activity.playButtonText, context);
}

std::shared_ptr<const BestOfNMetagameConfig> ActivityBaseLoader::LoadMetagameConfig(const std::string& name) {
    auto& cache = MetagameCache();
    // A hit skips the file, so later edits to it show only after ClearCache.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto config = std::make_shared<BestOfNMetagameConfig>();
    // The name becomes part of a path, so separators and ".." are refused to keep it a plain file
    // name within games/metagame.
    bool safeName = !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
    if (!safeName) {
        engine::LogWarning(fmt::format("{}refused match settings name '{}'; using the defaults", kLogPrefix, name));
        // Not cached, so each request with a refused name logs again and gets its own defaults.
        return config;
    }
    std::string path = "games/metagame/" + name + ".json";
    if (std::optional<json> document = LoadObject(path)) ApplyMetagameConfig(*document, *config, path);
    // Stored even when the file was missing or bad, so that warning comes once per name until the
    // cache is cleared.
    cache[name] = config;
    return config;
}

void ActivityBaseLoader::ApplyMetagameConfig(const json& json, BestOfNMetagameConfig& config,
                                             const std::string& context) {
    if (!json.is_object()) {
        engine::LogWarning(fmt::format("{}{}: not a JSON object; nothing applied", kLogPrefix, context));
        return;
    }
    Read(json, "numberOfRounds", config.numberOfRounds, context);
    Read(json, "defaultGameDuration", config.defaultGameDuration, context);
    Read(json, "metaGameVideoLength", config.metaGameVideoLength, context);
    // Unlike the fields above, a sound that is present but can't be loaded replaces the current
    // one with nullptr. The contains test keeps the current sound when the field is absent.
    if (json.contains("countdownSound")) config.countdownSound = LoadSound(json, "countdownSound", context);
    if (json.contains("endMinigameSound")) config.endMinigameSound = LoadSound(json, "endMinigameSound", context);
}

// Definitions already loaded keep their settings alive through shared_ptr; the next load makes a
// new instance, which they don't share.
void ActivityBaseLoader::ClearCache() { MetagameCache().clear(); }

}  // namespace Fizzmoor::Common
