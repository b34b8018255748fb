#include "foundation/analytics/ActivityBase.h"

#include "foundation/storage/PlayerPrefsStore.h"

std::string ActivityBase::DisplayName() const {
    return localizedName ? *localizedName : Fizzmoor::Common::GameIdMethods::DisplayName(id);
}

AnalyticsValue ActivityBase::analyticsProperties() const {
    std::string gameId = Fizzmoor::Common::GameIdMethods::Name(id);
    AnalyticsValue props = AnalyticsValue::Object();
    props.Set("game_id", gameId).Set("game_name", DisplayName());
    auto settings = PlayerPrefsStore::flexiblePlayerSettings();
    auto found = settings.find(id);
    if (found != settings.end() && found->second > 0) {
        props.Set("game_id", gameId + std::to_string(found->second) + "P");
        props.Set("num_of_players", found->second);
    }
    return props;
}
