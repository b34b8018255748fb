/*
 * Passes the body tracking choice from the command line to the app and to the game scenes, and
 * registers the scenes that can be started by name. One DetectionInputOptions value is built first
 * and then handed to every mini-game, so they all follow the same --poses or --video setting. The
 * landing scene is put together here as well, from art, popups and the optional list of match
 * games. Nothing in this code starts a scene; it runs once the options have been parsed.
 */
#include "bodytracking/benchmark/DeviceSpeedTestView.h"
#include "app/GameScenes.h"

#include "bodytracking/detection/DetectionInputSetup.h"
#include "bodytracking/testscene/PoseDetectionTestScene.h"
#include "buildingblocks/fixturescene/BuildingBlocksFixtureScene.h"
#include "engine/base/Log.h"
#include "gameruntime/core/FixtureMiniGameScene.h"
#include "gameruntime/core/FixtureSinglePlayerScene.h"
#include "gameruntime/core/FixtureTurnBasedScene.h"
#include "landing/collection/MiniGameCollectionArt.h"
#include "landing/landingview/PartyLandingScene.h"
#include "landing/loading/LoadingScenes.h"
#include "landing/partymatch/PartyMatchArt.h"
#include "landing/standalone/GameOfTheDayViewManager.h"
#include "media/recordingcontrol/RecordingExperimentScene.h"
#include "minigames/copycat/CopyCatScene.h"
#include "minigames/copywars/CopyWarsScene.h"
#include "minigames/deduvuveda/RezOzovidaScene.h"
#include "minigames/airhockey/AirHockeyScene.h"
#include "minigames/archery/ArcheryScene.h"
#include "minigames/catapult/CatapultScene.h"
#include "minigames/catstack/CatStackScene.h"
#include "minigames/peckerpopper/PeckerPopperScene.h"
#include "minigames/killthecube/KillTheCubeScene.h"
#include "minigames/appleorchard/AppleOrchardScene.h"
#include "minigames/tickintimebomb/TickinTimeBombScene.h"
#include "minigames/bunnyslope/BunnySlopeScene.h"
#include "minigames/clawsquat/ClawSquatScene.h"
#include "minigames/deroruri/DeroRuriScene.h"
#include "minigames/dirtydigger/DirtyDiggerScene.h"
#include "minigames/lettucelion/LettuceLionScene.h"
#include "minigames/logbreaker/LogBreakerScene.h"
#include "minigames/bottlewaddle/BottleWaddleScene.h"
#include "minigames/chopperrace/ChopperRaceScene.h"
#include "minigames/rurerorazov/RureRorazovScene.h"
#include "minigames/poopoutthefire/PoopOutTheFireScene.h"
#include "minigames/redlightgreenlight/RedLightGreenLightScene.h"
#include "minigames/ruvuvez/EggDropScene.h"
#include "minigames/vadozedo/VadoZedoScene.h"
#include "minigames/shakeitoff/ShakeItOffScene.h"
#include "minigames/spells/SpellsScene.h"
#include "minigames/volleyball/VolleyballScene.h"
#include "minigames/vovivovivovize/RocketWranglerScene.h"
#include "minigames/zezovizo/NailedItScene.h"
#include "tools/admin/AdminScene.h"
#include "tools/bench/ParseDevScene.h"
#include "tools/showcase/TweenTestManager.h"
#include "tools/showcase/UIShowcaseViewMaanger.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace app {

// Expects options that ParseAppOptions accepted: it does not check again that only one of `poses`
// and `video` is set, or that the match game names are known.
void RegisterGameScenes(const AppOptions& options) {
    Lumo::DetectionInputOptions input;
    // Both fields are copied even when empty; empty strings mean that neither a recording nor a
    // video was asked for.
    input.posesFile = options.poses;
    input.videoFile = options.video;
    // Sets the app-wide input. The mini-game scenes below get the same value as an argument, so a
    // change to `input` has to be made before this call to reach both.
    Lumo::SetAppDetectionInput(input);
    if (!options.poses.empty()) engine::LogInfo(fmt::format("jollyhop: body tracking plays the pose recording {}", options.poses));
    if (!options.video.empty()) engine::LogInfo(fmt::format("jollyhop: body tracking reads the video {}", options.video));

    Fizzmoor::Common::LoadingScenes::Register();
    // Staff tools: scenes of their own, reached only with --scene.
    Fizzmoor::Common::AdminScene::Register();
    Fizzmoor::Common::ParseDevScene::Register();
    Fizzmoor::Common::TweenTestManager::Register();
    Fizzmoor::Common::UIShowcaseViewMaanger::Register();
    // Filled in step by step and handed over whole at the Register call below; an entry added
    // after that call would not reach the landing.
    Fizzmoor::Common::PartyLandingContent landing;
    // First to Five and Quick Demo are both party matches and take their view manager from the
    // same source, with one call for each.
    landing.viewManagers[Fizzmoor::Common::GameId::FirstToFive] = Fizzmoor::Common::PartyMatchArt::Manager();
    landing.viewManagers[Fizzmoor::Common::GameId::QuickDemo] = Fizzmoor::Common::PartyMatchArt::Manager();
    landing.viewManagers[Fizzmoor::Common::GameId::GameOfTheDay] = Fizzmoor::Common::GameOfTheDayViewManager::Template();
    // Of the games set up here, Game of the Day is the only one with a details popup besides its
    // view manager.
    landing.detailsPopups[Fizzmoor::Common::GameId::GameOfTheDay] = Fizzmoor::Common::PartyLandingScene::GameOfTheDayPopupTemplate();
    landing.viewManagers[Fizzmoor::Common::GameId::MiniGameCollection] = Fizzmoor::Common::MiniGameCollectionArt::Manager();
    for (const std::string& name : options.matchGames) {
        // A name without an id is skipped silently. The parser has already refused such names, so
        // for parsed options the ids match the given names one to one, in the same order and with
        // any repeats kept.
        if (auto id = Fizzmoor::Common::GameIdMethods::StringToGameId(name)) landing.matchGames.push_back(*id);
    }
    // With no --match-games the list stays empty, which stands for every playable game, so there
    // is no restriction to log.
    if (!options.matchGames.empty()) {
        engine::LogInfo(fmt::format("jollyhop: the party match offers only {}", fmt::join(options.matchGames, ", ")));
    }
    // `landing` is moved from here and must not be used afterwards.
    Fizzmoor::Common::PartyLandingScene::Register(std::move(landing));
    Lumo::RegisterPoseDetectionTestScene();
    Lumo::DeviceSpeedTestView::Register();
    // The fixture scenes take no detection input here, unlike the building blocks fixture near the
    // end.
    Fizzmoor::Common::FixtureMiniGameScene::Register();
    Fizzmoor::Common::FixtureSinglePlayerScene::Register();
    Fizzmoor::Common::FixtureTurnBasedScene::Register();
    // From here on each game scene receives `input`, in one of two ways: straight as an argument,
    // or through a settings struct whose other fields keep their defaults. A new game has to be
    // given it too, or --poses and --video would not be passed on to it.
    Fizzmoor::RezOzovida::RegisterRezOzovidaScene(input);
    // The folder of a game does not always carry the name of its namespace: Egg Drop is included
    // from minigames/ruvuvez, and RezOzovida above from minigames/deduvuveda.
    Fizzmoor::EggDrop::RegisterEggDropScene(input);
    Fizzmoor::VadoZedo::RegisterVadoZedoScene(input);
    Fizzmoor::DeroRuri::RegisterDeroRuriScene(input);
    // First of the games with a settings struct. Each has a struct type of its own, so every one
    // needs its own variable and its own assignment of `input`.
    Fizzmoor::RedLightGreenLight::RedLightGreenLightSceneSettings race;
    race.input = input;
    Fizzmoor::RedLightGreenLight::RedLightGreenLightScene::Register(race);
    Fizzmoor::AirHockey::AirHockeySceneSettings hockey;
    hockey.input = input;
    Fizzmoor::AirHockey::AirHockeyScene::Register(hockey);
    Fizzmoor::Volleyball::VolleyballSceneSettings volleyball;
    volleyball.input = input;
    Fizzmoor::Volleyball::VolleyballScene::Register(volleyball);
    Fizzmoor::PoopOutTheFire::PoopOutTheFireSceneSettings fire;
    fire.input = input;
    Fizzmoor::PoopOutTheFire::PoopOutTheFireScene::Register(fire);
    Fizzmoor::LogBreaker::RegisterLogBreakerScene(input);
    Fizzmoor::LettuceLion::RegisterLettuceLionScene(input);
    Fizzmoor::Catapult::RegisterCatapultScene(input);
    Fizzmoor::Spells::RegisterSpellsScene(input);
    Fizzmoor::Archery::RegisterArcheryScene(input);
    Fizzmoor::CatStack::RegisterCatStackScene(input);
    Fizzmoor::PeckerPopper::RegisterPeckerPopperScene(input);
    Fizzmoor::KillTheCube::RegisterKillTheCubeScene(input);
    Fizzmoor::AppleOrchard::RegisterAppleOrchardScene(input);
    Fizzmoor::TickinTimeBomb::RegisterTickinTimeBombScene(input);
    Fizzmoor::BunnySlope::RegisterBunnySlopeScene(input);
    Fizzmoor::ClawSquat::RegisterClawSquatScene(input);
    Fizzmoor::DirtyDigger::RegisterDirtyDiggerScene(input);
    Fizzmoor::CopyCat::RegisterCopyCatScene(input);
    Fizzmoor::CopyWars::RegisterCopyWarsScene(input);
    // Nailed It is included from minigames/zezovizo, and Rocket Wrangler below from
    // minigames/vovivovivovize.
    Fizzmoor::NailedIt::NailedItSceneSettings nails;
    nails.input = input;
    Fizzmoor::NailedIt::NailedItScene::Register(nails);
    Fizzmoor::RocketWrangler::RocketWranglerSceneSettings rockets;
    rockets.input = input;
    Fizzmoor::RocketWrangler::RocketWranglerScene::Register(rockets);
    Fizzmoor::ShakeItOff::ShakeItOffSceneSettings shaking;
    shaking.input = input;
    Fizzmoor::ShakeItOff::ShakeItOffScene::Register(shaking);
    // The namespace is PortholePatch, while the scene, its settings and its folder go by
    // RureRorazov; look for both names when searching.
    Fizzmoor::PortholePatch::RureRorazovSceneSettings porthole;
    porthole.input = input;
    Fizzmoor::PortholePatch::RureRorazovScene::Register(porthole);
    Fizzmoor::ChopperRace::ChopperRaceSceneSettings choppers;
    choppers.input = input;
    Fizzmoor::ChopperRace::ChopperRaceScene::Register(choppers);
    Fizzmoor::BottleWaddle::BottleWaddleSceneSettings bottles;
    bottles.input = input;
    Fizzmoor::BottleWaddle::BottleWaddleScene::Register(bottles);
    // Not a mini-game, but it takes the same detection input as they do.
    Fizzmoor::Common::BuildingBlocksFixtureSettings blocks;
    blocks.input = input;
    Fizzmoor::Common::BuildingBlocksFixtureScene::Register(blocks);
    // Registered without settings, so the --poses and --video choice can reach it only through the
    // app-wide input set at the top.
    Fizzmoor::Common::RecordingExperimentScene::Register();
}

}  // namespace app
