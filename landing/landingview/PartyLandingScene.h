#pragma once

#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "landing/gallery/MetaGameListView.h"
#include "landing/landingview/PartyLandingContent.h"

#include <vector>

namespace Fizzmoor::Common {

// The landing scene "PartyLanding": the landing view manager with its gallery of drawn game tiles
// (quick match, demo, mini-games, game of the day, coming soon) and the screens it opens. A meta
// game whose manager the app does not provide shows as a coming-soon tile. Main thread.
class PartyLandingScene {
public:
    static constexpr const char* kSceneName = "PartyLanding";

    // Registers the scene with what the app adds; replaces an earlier registration.
    static void Register(PartyLandingContent content);
    static void Build(engine::Scene& scene, const PartyLandingContent& content);

    // The templates, for the scene and for tools and tests that open one screen.
    static std::vector<MetaGameListView::TileTemplate> Tiles(const PartyLandingContent& content);
    static engine::Prefab GalleryTemplate(const PartyLandingContent& content);
    static engine::Prefab SettingsTemplate();
    static engine::Prefab LanguageTemplate();
    static engine::Prefab RateUsTemplate();
    static engine::Prefab TVHintTemplate();
    static engine::Prefab TVInstructionsTemplate();
    static engine::Prefab ThankYouTemplate();
    static engine::Prefab EmailSurveyTemplate();
    static engine::Prefab QuickMatchPopupTemplate();
};

}  // namespace Fizzmoor::Common
