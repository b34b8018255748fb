#pragma once

#include "engine/core/Prefab.h"

// The scene data of the settings screen: title, the save-video switch, one toggle per language,
// the setup-video, TV, help, support and e-mail buttons, the social row, the China edition's two
// buttons (hidden outside that build) and the footer, wired to the SettingsView handlers.
class SettingsViewTemplate {
public:
    // `languageCount` toggles, one per available language in order.
    static engine::Prefab Make(int languageCount);
};
