#pragma once

#include "engine/async/Task.h"
#include "foundation/localisation/LocalizationManager.h"

// A screen that localises its own texts: re-reads them and their fonts for new text settings and
// completes when done. Implemented by a component on the object of an OnLocaleChangedTrigger.
class IOnLocaleChangedListener {
public:
    virtual ~IOnLocaleChangedListener() = default;
    virtual engine::Task<void> UpdateLocalizedStrings(LocalizationManager::TextSettingsPtr textSettings) = 0;
};
