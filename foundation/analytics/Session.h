#pragma once

#include "foundation/analytics/AnalyticsValue.h"

#include <string>

// A play session, as far as analytics reads it; the game runtime owns the full record.
struct Session {
    // "local_" followed by 10 random letters and digits.
    std::string localId;
    bool hasVideo = false;

    // {"local_id": localId}, fresh on every call.
    AnalyticsValue analyticsProperties() const { return AnalyticsValue::Object().Set("local_id", localId); }
};
