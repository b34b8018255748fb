#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "landing/gallery/MetaGameListView.h"
#include "landing/landingview/PartyLandingContent.h"

#include <memory>
#include <vector>

namespace Fizzmoor::Common {

// The landing scene "PartyLanding": the landing view manager with its gallery of drawn game tiles
// (quick match, demo, mini-games, game of the day, coming soon), the screens it opens, its task
// button and its background music. A meta
// game whose manager the app does not provide shows as a coming-soon tile. Main thread.
class PartyLandingScene {
public:
    static constexpr const char* kSceneName = "PartyLanding";
    // The background music, a loop under the streaming assets (made by scripts/make-landing-music).
    static constexpr const char* kMusicPath = "audio/landing-music.ogg";
    static constexpr float kMusicVolume = 0.6f;

    // Registers the scene with what the app adds; replaces an earlier registration.
    static void Register(PartyLandingContent content);
    static void Build(engine::Scene& scene, const PartyLandingContent& content);
    // Null, logged, when the file is missing.
    static std::shared_ptr<engine::AudioClip> LoadMusic();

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
    // The game-of-the-day tile's details popup: the day's game with its emblem and name, and Start.
    static engine::Prefab GameOfTheDayPopupTemplate();
};

}  // namespace Fizzmoor::Common
