#pragma once

#include "engine/async/Task.h"
#include "foundation/localisation/LocalizationFontBundle.h"

#include <memory>
#include <string>

// Where font bundles come from: remote content in the app, scripted loads in tests. A load
// completes on the main thread with the bundle, or faults with why it cannot be had.
class IFontBundleLoader {
public:
    virtual ~IFontBundleLoader() = default;
    virtual engine::Task<std::shared_ptr<const LocalizationFontBundle>> LoadFontBundle(const std::string& key) = 0;
};
