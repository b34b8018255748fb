#pragma once

#include "foundation/analytics/ActivityBase.h"
#include "foundation/util/GameId.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// Game definitions and match settings from their JSON assets: "games/<member name>.json" and
// "games/metagame/<name>.json" under the streaming assets. A missing or unparsable file is logged
// and the code defaults are used; a field of the wrong type or value is logged and keeps its
// default; unknown fields are ignored. Never throws for bad files. Main thread.
class ActivityBaseLoader {
public:
    static constexpr const char* kLogPrefix = "ActivityBaseLoader: ";
    // The match settings of a definition that names none.
    static constexpr const char* kDefaultMetagameConfig = "BestOfNMetagameConfig";

    static std::string AssetPath(GameId id);

    // The definition of `id`; its id is always `id`, whatever the file says.
    static std::shared_ptr<ActivityBase> Load(GameId id);
    // One definition per member of GameId, in value order.
    static std::vector<std::shared_ptr<ActivityBase>> LoadAll();
    // Applies the fields present in `json` (an object; anything else is logged and ignored) over
    // `activity`. `context` names the source in log lines.
    static void Apply(const nlohmann::json& json, ActivityBase& activity, const std::string& context);

    // The match settings asset of that name (defaults when missing or bad, as above). Cached by
    // name: every definition naming it shares one instance.
    static std::shared_ptr<const BestOfNMetagameConfig> LoadMetagameConfig(const std::string& name);
    static void ApplyMetagameConfig(const nlohmann::json& json, BestOfNMetagameConfig& config,
                                    const std::string& context);
    // Drops cached match settings (tests).
    static void ClearCache();
};

}  // namespace Fizzmoor::Common
