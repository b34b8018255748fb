#pragma once

#include "foundation/analytics/AnalyticsValue.h"

// A record that contributes analytics properties.
class IAnalyticsProperty {
public:
    virtual ~IAnalyticsProperty() = default;
    // A fresh object on every call.
    virtual AnalyticsValue analyticsProperties() const = 0;
};
