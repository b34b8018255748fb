/*
 * Builds the landing scene in code. Register stores a builder under the scene name; when that
 * scene is built, Build creates the camera, event system, canvas root, music, task manager,
 * recorder, view manager and debug gate, and hands the view manager its screens as prefabs. Each
 * prefab holds a function that creates one screen's widgets when it is instantiated, and its
 * callbacks reach the view through an engine::Ref that is tested first. The gallery's builder
 * decides which tiles are real and which say coming soon, from the PartyLandingContent copied into
 * it and from the mini-game scenes registered by then. The gallery also reads the TaskManager
 * instance, so that object has to exist before the gallery is built.
 */
#include "landing/landingview/PartyLandingScene.h"

#include "engine/base/Log.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/storage/AppPaths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "foundation/focus/KeyboardController.h"
#include "foundation/localisation/AvailableLocalExtensions.h"
#include "foundation/localisation/OnLocaleChangedTrigger.h"
#include "foundation/screens/SurveyManager.h"
#include "foundation/screens/TextInputQuestion.h"
#include "foundation/views/AlertDialogTemplate.h"
#include "gameruntime/definitions/ActivityBaseLoader.h"
#include "gameruntime/definitions/BestOfNMetagameConfig.h"
#include "landing/carousel/GalleryHitArea.h"
#include "landing/carousel/GalleryPaginationView.h"
#include "landing/gallery/BGMManager.h"
#include "landing/gallery/GameEmblem.h"
#include "landing/gallery/GameOfTheDayUnlockable.h"
#include "landing/standalone/GameOfTheDayDetailsView.h"
#include "landing/gallery/TimeLimitedGameLoader.h"
#include "landing/landingview/LandingArt.h"
#include "landing/landingview/PartyGameViewManager.h"
#include "landing/landingview/TaskIntroAnimation.h"
#include "landing/screens/BetaEmailSurveySubmittedView.h"
#include "landing/screens/DemoTVSetupInstructorView.h"
#include "landing/screens/LanguageSelectionView.h"
#include "landing/screens/MobileSettingsPopupView.h"
#include "landing/screens/MobileTVSetupOnboardingView.h"
#include "landing/screens/PartySettingsView.h"
#include "landing/screens/QuickmatchDetailsPopupView.h"
#include "landing/screens/RateUsStarGroup.h"
#include "landing/screens/RateUsView.h"
#include "landing/tasks/FollowOnInstagramTask.h"
#include "landing/tasks/FollowOnInstagramTaskActionHandler.h"
#include "landing/tasks/TaskManager.h"
#include "media/recordingcontrol/SceneRecordingManager.h"

#include <cmath>

namespace Fizzmoor::Common {
namespace {

using engine::GameObject;
using engine::ui::RectTransform;
using Art = LandingArt;

// Shared by the tile root, the padlock's shade and the carousel's item size, so those stay in step
// when it changes. The offsets inside TileTemplate are plain numbers laid out for 500 by 620 and
// have to be moved by hand.
constexpr glm::vec2 kTileSize{500.0f, 620.0f};
// The delay paired with the second didComplete entry in TaskButton, which hides the thanks band
// again.
constexpr float kTaskThanksSeconds = 3.0f;

// What the landing itself knows about a tile. The title and description are localisation keys, not
// text. Minutes of 0 means no duration row, except for the quick match, whose duration
// TileTemplate works out from its round count. The pointers refer to string literals, so a recipe
// can be copied into a prefab's lambda and outlive the call.
struct TileRecipe {
    GameId game;
    const char* title;
    const char* description;
    int minutes;
};

// The landing's meta games in display order: the quick match second, so it is centred first.
const std::vector<TileRecipe>& Recipes() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A new meta game needs more than a row here: IsMetaGame must list it or it is
    // counted as a mini-game, and Tiles must name it if it plays mini-games.
    static const std::vector<TileRecipe> recipes = {
        {GameId::QuickDemo, "tile_title_demo", "tile_description_demo", 3},
        {GameId::FirstToFive, "tile_title_quickmatch", "tile_description_quickmatch", 0},
        {GameId::MiniGameCollection, "tile_title_minigame_selection", "tile_description_minigame_selection", 5},
        {GameId::GameOfTheDay, "tile_title_game_of_the_day", "tile_description_game_of_the_day", 2},
        {GameId::Placeholder, "tile_title_coming_soon", "tile_description_coming_soon", 0},
    };
    return recipes;
}

// A list kept by hand. MiniGameCount and PlayableMiniGames treat an id that is missing here as a
// mini-game, so a forgotten meta game would raise the round limit and could be offered inside a
// match.
bool IsMetaGame(GameId id) {
    return id == GameId::Placeholder || id == GameId::FirstToFive || id == GameId::MiniGameCollection ||
           id == GameId::QuickDemo || id == GameId::GameOfTheDay || id == GameId::BazaarParty;
}

// Every mini-game of the app (the quick match offers them all).
int MiniGameCount() {
    // Counts ids whether or not their scene is registered, so the result can be larger than
    // PlayableMiniGames().size(). The tile's duration estimate and the quick match popup both
    // start from this number; they have to use the same one, or the tile would promise a different
    // length than the popup opens with.
    int games = 0;
    for (GameId id : GameIdMethods::AllValues()) games += IsMetaGame(id) ? 0 : 1;
    return games;
}

// The mini-games this build can play: their scene is registered.
std::vector<std::shared_ptr<ActivityBase>> PlayableMiniGames() {
    std::vector<std::shared_ptr<ActivityBase>> games;
    for (GameId id : GameIdMethods::AllValues()) {
        if (IsMetaGame(id)) continue;
        std::shared_ptr<ActivityBase> game = ActivityBaseLoader::Load(id);
        // A game counts as playable when its definition loads, names a scene, and that scene is
        // registered at this moment. Tiles runs while the gallery is being built, so a mini-game
        // scene registered later than that is left out of the tiles already made.
        if (game && !game->sceneName.empty() && engine::SceneManager::IsRegistered(game->sceneName)) games.push_back(game);
    }
    return games;
}

// The playable games among `names`, in the playable order; a name this build cannot play is logged.
std::vector<std::shared_ptr<ActivityBase>> OnlyMatchGames(const std::vector<std::shared_ptr<ActivityBase>>& playable,
                                                          const std::vector<GameId>& names) {
    std::vector<std::shared_ptr<ActivityBase>> games;
    for (const auto& game : playable) {
        // Walking the playable list instead of the names fixes the order and drops duplicates:
        // playable A, B, C with names C, A, C gives A, C.
        if (std::find(names.begin(), names.end(), game->id) != names.end()) games.push_back(game);
    }
    // This second pass is there for the log and leaves the result alone. If none of the names can
    // be played the list comes back empty, and Tiles then turns the tile into a coming-soon one.
    // The function runs once for each match tile, so a missing name is logged for both.
    for (GameId id : names) {
        const bool found = std::any_of(playable.begin(), playable.end(), [id](const auto& game) { return game->id == id; });
        if (!found) engine::LogError("PartyLanding: the match game " + GameIdMethods::Name(id) + " is not playable in this build");
    }
    return games;
}

std::shared_ptr<BestOfNMetagameConfig> SharedMatchConfig() {
    // The cast shares ownership and makes no copy, so what the popup writes through this pointer
    // lands in the very object the loader returned. A null from the loader stays null.
    return std::const_pointer_cast<BestOfNMetagameConfig>(
        ActivityBaseLoader::LoadMetagameConfig(ActivityBaseLoader::kDefaultMetagameConfig));
}

// Two little figures: the tile is for two players.
void PlayerBadge(GameObject& parent, glm::vec2 position, glm::vec4 colour) {
    // The figures stand at x = -20 and 20. With bodies 30 wide they cover -35 to -5 and 5 to 35,
    // which leaves a gap of 10. A corner radius of half the side turns the 20-unit square into a
    // round head.
    GameObject& badge = Art::Element(parent, "Players", {90.0f, 60.0f}, position);
    for (int i = 0; i < 2; ++i) {
        const float x = i == 0 ? -20.0f : 20.0f;
        Art::Panel(badge, "Head", {20.0f, 20.0f}, {x, 14.0f}, colour, 10.0f);
        Art::Panel(badge, "Body", {30.0f, 26.0f}, {x, -12.0f}, colour, 12.0f);
    }
}

// A padlock drawn from a shackle ring and a body.
GameObject& Padlock(GameObject& parent) {
    // The parts are layered in the order they are added: the shade over the tile, then the
    // shackle, then the body. The shackle spans y from 0 to 100 and the body from -60 to 40, so
    // the body hides the lower 40 units of the ring.
    GameObject& lock = Art::Element(parent, "Lock", kTileSize, {0.0f, 0.0f});
    Art::Panel(lock, "Shade", kTileSize, {0.0f, 0.0f}, {0.1f, 0.08f, 0.2f, 0.55f}, 40.0f);
    auto& shackle = Art::Panel(lock, "Shackle", {90.0f, 100.0f}, {0.0f, 50.0f}, Art::kWhite, 45.0f);
    // The border width is what makes the filled panel a ring; without it the shackle would be a
    // solid white pill.
    shackle.SetBorderWidth(16.0f);
    Art::Panel(lock, "Body", {130.0f, 100.0f}, {0.0f, -10.0f}, Art::kWhite, 18.0f);
    // The lock is returned switched on. The caller stores it as the tile's lockIndicator, and
    // through that the tile can show or hide it.
    return lock;
}

// Makes the prefab of one tile: the card's artwork, the PartyMetaGameTile with its game, screens
// and mini-games, and the extras that depend on the recipe. Whether the tile is coming soon has
// already been decided by Tiles and is not looked at again when the prefab is instantiated.
engine::Prefab TileTemplate(const TileRecipe& recipe, bool comingSoon, const PartyLandingContent& content,
                            std::shared_ptr<ActivityBase> game, std::vector<std::shared_ptr<ActivityBase>> miniGames) {
    // Everything is captured by value because the function runs long after the caller's variables
    // are gone. The games are shared pointers, so all tiles instantiated from this prefab refer to
    // the same definitions.
    return {std::string("Tile-") + GameIdMethods::Name(recipe.game), [recipe, comingSoon, content, game, miniGames](GameObject& root) {
                RectTransform::Of(root).SetSizeDelta(kTileSize);
                const glm::vec4 colour = GameEmblem::ColourOf(recipe.game);
                // Two rounded halves that barely overlap: the coloured head and the white body.
                Art::Panel(root, "Head", {kTileSize.x, 360.0f}, {0.0f, 130.0f}, colour, 40.0f);
                // The head covers y from 310 down to -50 and the body from 10 down to -310, so
                // they share 60 units and together fill the tile's height of 620. The card is kept
                // by reference because the focus button tints it further down.
                auto& card = Art::Panel(root, "Body", {kTileSize.x, 320.0f}, {0.0f, -150.0f}, Art::kCard, 40.0f);
                for (int i = 0; i < 5; ++i) {
                    // Places the dots on an ellipse of 190 by 120 around the emblem. Five dots 1.3
                    // radians apart cover 5.2 radians, less than a full turn of about 6.28, so no
                    // two coincide. The game's number shifts the start by 0.7 radians per step,
                    // which gives tiles different patterns that stay the same on each run.
                    const float angle = static_cast<float>(i) * 1.3f + static_cast<float>(recipe.game) * 0.7f;
                    Art::Panel(root, "Confetti", {22.0f, 22.0f}, {std::cos(angle) * 190.0f, 150.0f + std::sin(angle) * 120.0f},
                               {1.0f, 1.0f, 1.0f, 0.35f}, 11.0f);
                }
                GameEmblem& emblem = Art::Emblem(root, {0.0f, 150.0f}, 210.0f, false);
                // Uses the recipe's own game even when the tile is coming soon, so the card still
                // shows the emblem of what is to come. Without a definition the emblem stays as
                // Art::Emblem made it.
                if (game) emblem.SetGame(*game);
                // A deeper shade of the head, so the emblem stands out on it.
                emblem.badge->SetColor({colour.r * 0.72f, colour.g * 0.72f, colour.b * 0.72f, 1.0f});
                Art::KeyLabel(root, recipe.title, {460.0f, 70.0f}, {0.0f, -60.0f}, 50.0f, Art::kInk);
                Art::KeyLabel(root, recipe.description, {440.0f, 100.0f},
                              {0.0f, -140.0f}, 28.0f, Art::kSoftInk);
                auto& tile = root.AddComponent<PartyMetaGameTile>();
                // Here the tile's identity and its looks part ways. A coming-soon quick match
                // keeps its own title, colour and emblem, but tile.game is the Placeholder
                // definition, so code that asks the tile for its game sees a placeholder.
                tile.game = comingSoon ? ActivityBaseLoader::Load(GameId::Placeholder) : game;
                tile.miniGames = miniGames;
                // The quick match's estimate follows the round count its popup opens with.
                tile.duration = recipe.game == GameId::FirstToFive
                                    ? QuickmatchDetailsPopupView::EstimatedMinutes(
                                          QuickmatchDetailsPopupView::StartingRounds(QuickmatchDetailsPopupView::MaximumRounds(MiniGameCount())))
                                    : recipe.minutes;
                // A table and key rather than a finished string, so the text can be looked up in
                // the current language. A coming-soon tile uses the general coming-soon text here,
                // although its card still prints the recipe's description.
                tile.shortInstruction = {LocalizationTableName::Main, comingSoon ? "tile_description_coming_soon" : recipe.description};
                // A coming-soon tile gets neither a view manager nor a popup, even if content has
                // one for the game. This matters when the manager is present but no mini-game can
                // be played: the tile then carries nothing that could be opened.
                if (!comingSoon) {
                    if (auto found = content.viewManagers.find(recipe.game); found != content.viewManagers.end()) {
                        tile.viewManager = found->second;
                    }
                    // A popup from content wins over the landing's own, so another part of the app
                    // can replace the quick match popup. A game with no entry here and no built-in
                    // popup leaves metaGamePopupView unset.
                    if (auto popup = content.detailsPopups.find(recipe.game); popup != content.detailsPopups.end()) {
                        tile.metaGamePopupView = popup->second;
                    } else if (recipe.game == GameId::FirstToFive) {
                        tile.metaGamePopupView = PartyLandingScene::QuickMatchPopupTemplate();
                    }
                }
                // Tests the tile's duration and not recipe.minutes, because the quick match has 0
                // in its recipe and gets its value from the round count. When the row is left out,
                // gameDurationLabel stays unset, so users of that pointer have to allow for it.
                if (tile.duration > 0 && !comingSoon) {
                    PlayerBadge(root, {-150.0f, -250.0f}, colour);
                    Art::Panel(root, "Clock", {40.0f, 40.0f}, {70.0f, -250.0f}, colour, 20.0f).SetBorderWidth(6.0f);
                    // Created without text; the tile has the duration and this label, and the
                    // words are not filled in here.
                    tile.gameDurationLabel = &Art::Label(root, "Duration", {160.0f, 50.0f}, {165.0f, -250.0f}, 30.0f, Art::kInk);
                }
                // The ribbon takes the place of the duration row at y = -250; the two conditions
                // exclude each other. The Placeholder recipe itself gets no ribbon, since Tiles
                // never sets comingSoon for it and its title already says the same.
                if (comingSoon) {
                    GameObject& ribbon = Art::Element(root, "Ribbon", {300.0f, 60.0f}, {0.0f, -250.0f});
                    Art::Panel(ribbon, "Band", {300.0f, 60.0f}, {0.0f, 0.0f}, Art::kAccent, 30.0f);
                    Art::KeyLabel(ribbon, "tile_title_coming_soon", {280.0f, 56.0f}, {0.0f, 0.0f}, 30.0f, Art::kInk);
                }
                if (recipe.game == GameId::GameOfTheDay && !comingSoon) {
                    // The day's game in a second, smaller emblem with its name.
                    GameEmblem& daily = Art::Emblem(root, {150.0f, 225.0f}, 110.0f, false);
                    // The caption hangs on the tile root and not on the small emblem, so it can
                    // sit at the bottom of the coloured head, away from the emblem in the corner.
                    // The emblem reaches it through its caption pointer.
                    GameObject& caption = Art::Element(root, "DailyName", {300.0f, 50.0f}, {0.0f, 30.0f});
                    daily.caption = &Art::Label(caption, "Name", {300.0f, 50.0f}, {0.0f, 0.0f}, 30.0f, Art::kWhite);
                    auto& loader = root.AddComponent<TimeLimitedGameLoader>();
                    // The loader and the tile point at each other. Both are components of the same
                    // root, and the small emblem is a child of it, so they live and go together.
                    loader.tile = &tile;
                    loader.gameIcon = &daily;
                    tile.timeLimitedGameLoader = &loader;
                    tile.unlockable = &root.AddComponent<GameOfTheDayUnlockable>();
                }
                // Added after the artwork so that the shade and the lock lie over all of it. A
                // child added to the root below this line would be drawn on top of the lock.
                tile.lockIndicator = &Padlock(root);
                // Keyboard and remote focus: a button that the pointer never hits (the carousel
                // takes the taps); the focused card turns a warm yellow.
                auto& button = root.AddComponent<engine::ui::Button>();
                // The button tints its target graphic, so the focus colour falls on the white
                // lower half and leaves the coloured head as it is.
                button.SetTargetGraphic(&card);
                engine::ui::ColorBlock colours;
                colours.normalColor = Art::kCard;
                // The same as the normal colour, so a highlight leaves the card's look unchanged
                // and only pressing or selecting the tile shows.
                colours.highlightedColor = Art::kCard;
                colours.pressedColor = {1.0f, 0.86f, 0.55f, 1.0f};
                colours.selectedColor = {1.0f, 0.93f, 0.70f, 1.0f};
                button.SetColors(colours);
                engine::ui::Navigation none;
                // Turns off the button's own directional navigation, so arrow keys do not jump
                // from tile to tile through the event system. The focus has to be moved by code
                // that knows which tile the carousel has centred.
                none.mode = engine::ui::Navigation::Mode::None;
                button.SetNavigation(none);
                tile.tileButton = &button;
                root.AddComponent<OnLocaleChangedTrigger>();
            }};
}

engine::Prefab PageDot() {
    return {"PageDot", [](GameObject& root) {
                RectTransform::Of(root).SetSizeDelta({28.0f, 28.0f});
                auto& item = root.AddComponent<GalleryPaginationItem>();
                item.textType = GalleryPaginationItem::TextType::None;
                // Makes one look of the dot, hidden, and returns a handle to it. A radius of half
                // the height makes each look round: 9 for the 18-unit dots, 5 for the 10-unit
                // ones, 14 for the selected one. Capturing root by reference is fine because the
                // helper is used only while this builder runs.
                auto look = [&root](const char* name, glm::vec2 size, glm::vec4 colour) {
                    auto& image = Art::Panel(root, name, size, {0.0f, 0.0f}, colour, size.y * 0.5f);
                    image.gameObject().SetActive(false);
                    return engine::Ref<GameObject>(&image.gameObject());
                };
                const glm::vec4 idle{1.0f, 1.0f, 1.0f, 0.45f};
                item.normal = look("Normal", {18.0f, 18.0f}, idle);
                item.first = look("First", {18.0f, 18.0f}, idle);
                item.last = look("Last", {18.0f, 18.0f}, idle);
                // The second and second-to-last looks are smaller than the first and last, 10
                // units against 18, so the pagination can make dots near the ends of the row
                // shrink.
                item.second = look("Second", {10.0f, 10.0f}, idle);
                item.secondToLast = look("SecondToLast", {10.0f, 10.0f}, idle);
                item.selected = look("Selected", {28.0f, 28.0f}, Art::kAccent);
                // The looks are all created hidden, so one is switched on here; otherwise a new
                // dot would be invisible until the pagination picks a state.
                item.selected->SetActive(true);
                root.AddComponent<engine::ui::Button>();
            }};
}

void Background(GameObject& root) {
    // The camera clears to the night colour; a plain glow behind the carousel.
    GameObject& sky = Art::Element(root, "Background", {0.0f, 0.0f}, {0.0f, 0.0f});
    Art::Stretch(sky);
    GameObject& glow = Art::Element(sky, "Glow", {1920.0f, 640.0f}, {0.0f, -20.0f});
    auto& glowImage = glow.AddComponent<engine::ui::Image>();
    glowImage.SetColor(Art::kDusk);
    // The glow is a full-width image in the middle of the screen. With raycasts off it does not
    // take pointer input meant for other widgets.
    glowImage.SetRaycastTarget(false);
    // Party lights along the top.
    for (int i = 0; i < 14; ++i) {
        // Fourteen lights 138 apart run from x = -900 to 894, almost the full reference width of
        // 1920. The sine moves them at most 18 units up or down around y = 470, like a loosely
        // hung string.
        const float x = -900.0f + static_cast<float>(i) * 138.0f;
        const float y = 470.0f - 18.0f * std::sin(static_cast<float>(i) * 0.9f);
        // The numbers 1 to 14 serve here purely to pick different colours; the lights stand for no
        // particular games.
        const glm::vec4 colour = GameEmblem::ColourOf(static_cast<GameId>(i + 1));
        Art::Panel(sky, "Light", {26.0f, 26.0f}, {x, y}, colour, 13.0f);
    }
}

// The task button at the top left, the bubble that introduces it and the thanks once the task is
// done, served by the first task of the landing's task manager (the follow task).
void TaskButton(GameObject& root, MetaGameListView& view) {
    // The callbacks below outlive this function, so they hold engine::Ref handles that are tested
    // before use instead of the C++ reference passed in.
    engine::Ref<MetaGameListView> viewRef(&view);
    GameObject& intro = Art::Element(root, "TaskIntro", {780.0f, 210.0f}, {0.0f, 190.0f});
    GameObject& bubble = Art::Element(intro, "Bubble", {780.0f, 210.0f}, {0.0f, 0.0f});
    Art::Panel(bubble, "Card", {780.0f, 210.0f}, {0.0f, 0.0f}, Art::kAccent, 52.0f);
    Art::KeyLabel(bubble, "task_intro_title", {720.0f, 80.0f}, {0.0f, 42.0f}, 54.0f, Art::kInk);
    Art::KeyLabel(bubble, "task_follow_description", {720.0f, 60.0f}, {0.0f, -42.0f}, 34.0f, Art::kInk);
    auto& animation = intro.AddComponent<TaskIntroAnimation>();
    animation.bubble = &bubble;
    animation.onComplete = [viewRef] {
        if (viewRef) viewRef->TaskIntroAnimationDidComplete();
    };
    // Hidden until the view wants it. The view receives the object through taskIntroAnimation, and
    // when the animation ends it reports back through TaskIntroAnimationDidComplete.
    intro.SetActive(false);
    view.taskIntroAnimation = &intro;

    auto& handler = root.AddComponent<FollowOnInstagramTaskActionHandler>();
    // Build adds the follow task to the TaskManager before it creates the view manager, so
    // normally there is a first task. The checks matter because front() on an empty vector is
    // undefined. Without a manager or a task, handler.task stays null and a tap on the button does
    // nothing.
    if (TaskManager* tasks = TaskManager::Instance(); tasks && !tasks->tasks.empty()) handler.task = tasks->tasks.front();
    engine::Ref<FollowOnInstagramTaskActionHandler> handlerRef(&handler);
    engine::ui::Button& button = Art::Button(root, "TaskButton", "task_follow_button", {320.0f, 80.0f}, {-770.0f, 460.0f},
                                             Art::kAccent, Art::kInk, [handlerRef] {
                                                 if (!handlerRef || !handlerRef->task) return;
                                                 handlerRef->AcceptTask();
                                                 // The state is read after AcceptTask on purpose: if
                                                 // accepting has already moved the task on, it is not
                                                 // started a second time.
                                                 if (handlerRef->task->stateInfo.state == TaskItem::State::NotStarted) {
                                                     handlerRef->task->StartTask();
                                                 }
                                             });
    GameObject& buttonObject = button.gameObject();
    // Starts hidden, like the introduction. The view holds the button and can bring it in, with
    // shouldIntroduceTaskButton telling it whether the introduction is due.
    buttonObject.SetActive(false);
    view.taskButton = &buttonObject;
    GameObject& thanks = Art::Element(root, "TaskThanks", {560.0f, 84.0f}, {-650.0f, 460.0f});
    Art::Panel(thanks, "Band", {560.0f, 84.0f}, {0.0f, 0.0f}, Art::kAccent, 42.0f);
    Art::KeyLabel(thanks, "task_follow_thanks", {530.0f, 76.0f}, {0.0f, 0.0f}, 34.0f, Art::kInk);
    thanks.SetActive(false);
    engine::Ref<GameObject> buttonRef(&buttonObject);
    engine::Ref<GameObject> thanksRef(&thanks);
    // Once started the button goes; back from the page the task completes and says thanks.
    handler.didStart = {{[buttonRef] {
                             if (buttonRef) buttonRef->SetActive(false);
                         },
                         0.0f}};
    // Two steps with their delays: at 0 seconds the task is completed and the thanks appear, and
    // after kTaskThanksSeconds they go away. If the first step leaves early, the second merely
    // hides a band that is already hidden.
    handler.didComplete = {{[handlerRef, thanksRef] {
                                // CanComplete guards against a completion signal that comes when
                                // the task is not ready for it, or comes again; the thanks are
                                // shown only after CompleteTask has been called.
                                if (!handlerRef || !handlerRef->task || !handlerRef->task->CanComplete()) return;
                                handlerRef->task->CompleteTask();
                                if (thanksRef) thanksRef->SetActive(true);
                            },
                            0.0f},
                           {[thanksRef] {
                                if (thanksRef) thanksRef->SetActive(false);
                            },
                            kTaskThanksSeconds}};
}

// Builds the gallery screen and fills in the MetaGameListView's fields as the widgets come into
// being. The carousel and the pagination know each other directly, while the tiles are handed over
// as templates and no tile is created here.
void BuildGallery(GameObject& root, const PartyLandingContent& content) {
    Art::ScreenRoot(root, false);
    Background(root);
    auto& view = root.AddComponent<MetaGameListView>();
    root.AddComponent<KeyboardController>();
    Art::KeyLabel(root, "metagame_list_view_title", {1200.0f, 90.0f}, {0.0f, 380.0f}, 64.0f, Art::kWhite);
    engine::Ref<MetaGameListView> viewRef(&view);
    view.settingsButton = &Art::Button(root, "SettingsButton", "settings_title", {260.0f, 80.0f}, {780.0f, 460.0f},
                                       {1.0f, 1.0f, 1.0f, 0.18f}, Art::kWhite, [viewRef] {
                                           if (viewRef) viewRef->OnTapSettings();
                                       });

    GameObject& carouselObject = Art::Element(root, "Carousel", {1920.0f, 700.0f}, {0.0f, -10.0f});
    auto& swipeArea = carouselObject.AddComponent<GalleryHitArea>();
    auto& carousel = carouselObject.AddComponent<GallerySelectionManager>();
    GameObject& content1 = Art::Element(carouselObject, "Content", {0.0f, 0.0f}, {0.0f, 0.0f});
    GameObject& items = Art::Element(content1, "Items", {0.0f, 0.0f}, {0.0f, 0.0f});
    carousel.galleryChild = &content1;
    carousel.itemsContainer = &items;
    // Taken from kTileSize, the size TileTemplate gives the tile root, so the carousel's spacing
    // and the real cards cannot drift apart.
    carousel.itemsWidth = kTileSize.x;
    carousel.itemsHeight = kTileSize.y;
    carousel.spaceBetweenItems = 40.0f;
    carousel.hasScaleTransition = true;
    carousel.minScaleDownValue = 0.72f;
    carousel.hasDisplacementTransition = true;
    carousel.displacementType = GallerySelectionManager::DisplacementType::Circular;
    carousel.maxDisplacementPos = -90.0f;
    carousel.hasRotationOverZ = true;
    carousel.maxRotationZ = 8.0f;
    carousel.activeItems = 5;
    carousel.isAndroid = PlatformUtils::isAndroid;
    // The hit area keeps a size of its own and does not take it from the element. It repeats the
    // 1920 by 700 of the Carousel element above, so a change to one needs the same change to the
    // other.
    swipeArea.size = {1920.0f, 700.0f};
    view.manager = &carousel;

    GameObject& dots = Art::Element(root, "Pagination", {600.0f, 40.0f}, {0.0f, -380.0f});
    GameObject& dotRow = Art::Element(dots, "Row", {0.0f, 0.0f}, {0.0f, 0.0f});
    auto& pagination = dots.AddComponent<GalleryPaginationView>();
    pagination.itemTemplate = PageDot();
    pagination.itemsContainer = &dotRow;
    // Has to match the 28-unit root that PageDot builds, which is also the size of its largest
    // look, the selected dot.
    pagination.itemsWidth = 28.0f;
    pagination.spaceBetweenItems = 18.0f;
    pagination.visibleItems = 10;
    // The type and the pointer on the next line belong together: the type chooses the pagination
    // as indicator, and the pointer says which one.
    carousel.indicatorType = GallerySelectionManager::IndicatorType::Pagination;
    carousel.galleryPagination = &pagination;

    view.introLabel = &Art::Label(root, "IntroLabel", {1400.0f, 60.0f}, {0.0f, -440.0f}, 36.0f, Art::kWhite);
    // Tiles is called when the gallery is instantiated, not when its prefab is made, so scenes
    // registered between the two still count. The view keeps copies of the id and template pairs,
    // and the temporary list is gone after the loop.
    for (const MetaGameListView::TileTemplate& tile : PartyLandingScene::Tiles(content)) view.allMetaGameTiles.push_back(tile);
    // A function instead of a stored answer, because the task's state can change while the gallery
    // is open. The instance is fetched on each call, and a missing manager counts as no.
    view.shouldIntroduceTaskButton = [] { return TaskManager::Instance() && TaskManager::Instance()->ShouldIntroduceTaskButton(); };
    TaskButton(root, view);
    // The notice of a blocked feature (shop demonstration units).
    GameObject& notice = Art::Element(root, "Notice", {700.0f, 90.0f}, {620.0f, 380.0f});
    Art::Panel(notice, "Bubble", {700.0f, 90.0f}, {0.0f, 0.0f}, Art::kAccent, 45.0f);
    Art::KeyLabel(notice, "landing_feature_blocked", {660.0f, 80.0f}, {0.0f, 0.0f}, 30.0f, Art::kInk);
    notice.SetActive(false);
    view.noticeBubble = &notice;
    root.AddComponent<OnLocaleChangedTrigger>();
}

// A popup panel with a close cross at its top right.
GameObject& Popup(GameObject& root, glm::vec2 size, std::function<void()> onClose) {
    GameObject& panel = Art::Element(root, "Panel", size, {0.0f, 0.0f});
    Art::Panel(panel, "Card", size, {0.0f, 0.0f}, Art::kCard, 44.0f);
    // An empty onClose gives a popup without a cross. The TV hint, the TV instructions and the
    // thank-you screen use that, so the player leaves them through one of their buttons.
    if (onClose) {
        // The button's centre is 60 units in from both edges and the button is 72 wide, which
        // leaves a margin of 24. In a panel of 900 by 760 that puts it at (390, 320). The cross is
        // a separate label at the same spot, because the button is made with an empty key.
        Art::Button(panel, "Close", "", {72.0f, 72.0f}, {size.x * 0.5f - 60.0f, size.y * 0.5f - 60.0f}, Art::kQuiet, Art::kWhite,
                    std::move(onClose));
        Art::Label(panel, "Cross", {72.0f, 72.0f}, {size.x * 0.5f - 60.0f, size.y * 0.5f - 60.0f}, 44.0f, Art::kWhite).SetText("×");
    }
    return panel;
}

// Turns a view and one of its methods into a click callback that does nothing once the view is
// gone. When the method belongs to a base class, as with TapCloseButton, the caller has to name
// that class as T: the two arguments would otherwise suggest different types and the call would
// not compile.
template <class T>
std::function<void()> Call(T& target, void (T::*method)()) {
    engine::Ref<T> ref(&target);
    return [ref, method] {
        if (ref) (ref.get()->*method)();
    };
}

}  // namespace

// Decides, for each recipe in order, whether its tile is real. A tile becomes coming soon when
// content has no view manager for the game, or when the game needs mini-games and none is left to
// play. No recipe is dropped, so the gallery has the same number of tiles in every build.
std::vector<MetaGameListView::TileTemplate> PartyLandingScene::Tiles(const PartyLandingContent& content) {
    std::vector<MetaGameListView::TileTemplate> tiles;
    // Worked out once and shared by the four tiles that use mini-games, because it loads the
    // definition of each mini-game.
    const std::vector<std::shared_ptr<ActivityBase>> playable = PlayableMiniGames();
    for (const TileRecipe& recipe : Recipes()) {
        std::shared_ptr<ActivityBase> game = ActivityBaseLoader::Load(recipe.game);
        // The Placeholder is exempt: it needs no view manager, and treating it as coming soon
        // would give it a ribbon repeating its own title.
        bool comingSoon = recipe.game != GameId::Placeholder && content.viewManagers.count(recipe.game) == 0;
        std::vector<std::shared_ptr<ActivityBase>> miniGames;
        if (recipe.game == GameId::MiniGameCollection || recipe.game == GameId::GameOfTheDay ||
            recipe.game == GameId::FirstToFive || recipe.game == GameId::QuickDemo) {
            miniGames = playable;
            const bool match = recipe.game == GameId::FirstToFive || recipe.game == GameId::QuickDemo;
            // Narrows the two match tiles and leaves the collection and the game of the day alone.
            // With six playable games and two of them named in matchGames, the quick match and the
            // demo offer two and the others still offer six. An empty matchGames means no
            // restriction.
            if (match && !content.matchGames.empty()) miniGames = OnlyMatchGames(playable, content.matchGames);
            if (miniGames.empty()) comingSoon = true;  // nothing this build could start
        }
        // Several entries can carry the Placeholder id: if content has no view managers, all five
        // do. The id therefore cannot serve as a unique key for a tile.
        tiles.push_back({comingSoon ? GameId::Placeholder : recipe.game, TileTemplate(recipe, comingSoon, content, game, miniGames)});
    }
    return tiles;
}

engine::Prefab PartyLandingScene::GalleryTemplate(const PartyLandingContent& content) {
    // Copies content, with its maps of prefabs, into the builder, so the caller's object need not
    // live on.
    return {"MetaGameListView", [content](GameObject& root) { BuildGallery(root, content); }};
}

engine::Prefab PartyLandingScene::SettingsTemplate() {
    return {"PartySettingsView", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                auto& view = root.AddComponent<PartySettingsView>();
                GameObject& panel = Popup(root, {900.0f, 760.0f}, Call(view, &PartySettingsView::TapClose));
                Art::KeyLabel(panel, "settings_title", {700.0f, 80.0f}, {0.0f, 300.0f}, 56.0f, Art::kInk);
                GameObject& mobile = Art::Element(panel, "Mobile", {900.0f, 600.0f}, {0.0f, -40.0f});
                // One row of the settings list. The key doubles as the button's object name and
                // its localised label.
                struct Entry {
                    const char* key;
                    void (PartySettingsView::*method)();
                };
                const Entry entries[] = {{"settings_button_language", &PartySettingsView::TapLanguage},
                                         {"settings_button_tv_setup", &PartySettingsView::TapTVSetupEducation},
                                         {"settings_button_help_center", &PartySettingsView::TapHelpCenter},
                                         {"settings_button_contact_us", &PartySettingsView::TapContactUs},
                                         {"settings_button_quit", &PartySettingsView::TapQuitButton}};
                auto& popup = mobile.AddComponent<MobileSettingsPopupView>();
                // The buttons are 84 high and 104 apart, so 20 units lie between them. Five rows
                // run from y = 190 down to -226 and end at -268, inside the 600-unit element; a
                // sixth would stick out below it.
                float y = 190.0f;
                for (const Entry& entry : entries) {
                    engine::ui::Button& button = Art::Button(mobile, entry.key, entry.key, {600.0f, 84.0f}, {0.0f, y},
                                                             entry.method == &PartySettingsView::TapQuitButton ? Art::kQuiet : GameEmblem::ColourOf(GameId::FirstToFive),
                                                             Art::kWhite, Call(view, entry.method));
                    // The popup component gets the TV-setup button alone, so the row is recognised
                    // by its method and not by its position. The list can be reordered without
                    // breaking this link.
                    if (entry.method == &PartySettingsView::TapTVSetupEducation) popup.learnMoreButton = &button;
                    y -= 104.0f;
                }
                view.mobileSettingsPopup = &mobile;
                GameObject& desktop = Art::Element(panel, "Desktop", {900.0f, 600.0f}, {0.0f, -40.0f});
                view.desktopSettingsPopup = &desktop;
            }};
}

engine::Prefab PartyLandingScene::LanguageTemplate() {
    return {"LanguageSelectionView", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                auto& view = root.AddComponent<LanguageSelectionView>();
                view.keyboardController = &root.AddComponent<KeyboardController>();
                GameObject& panel = Popup(root, {900.0f, 720.0f}, Call(view, &LanguageSelectionView::OnTapClose));
                Art::KeyLabel(panel, "settings_button_language", {700.0f, 80.0f}, {0.0f, 270.0f}, 56.0f, Art::kInk);
                // Each language under its own name, as its speakers look for it.
                const std::pair<AvailableLocale, const char*> languages[] = {{AvailableLocale::English, "English"},
                                                                             {AvailableLocale::ChineseSimplified, "简体中文"},
                                                                             {AvailableLocale::ChineseTraditional, "繁體中文"},
                                                                             {AvailableLocale::Japanese, "日本語"}};
                // Four rows 110 apart, at 150, 40, -70 and -180, with buttons 90 high. The last
                // one ends at -225, and the panel goes down to -360, which leaves room for one
                // more language.
                float y = 150.0f;
                engine::Ref<LanguageSelectionView> ref(&view);
                for (const auto& [locale, name] : languages) {
                    const std::string code = AvailableLocalExtensions::ToLocaleCode(locale);
                    // The key is empty and the name is set as fixed text below, so it does not
                    // change with the app's language. The tap handler keeps its own copy of the
                    // code, because the loop variable is gone by the time someone taps.
                    engine::ui::Button& button = Art::Button(panel, code, "", {560.0f, 90.0f}, {0.0f, y}, Art::kQuiet, Art::kWhite,
                                                             [ref, code] {
                                                                 if (ref) ref->OnLocaleSelected(code);
                                                             });
                    Art::Label(button.gameObject(), "Name", {520.0f, 80.0f}, {0.0f, 0.0f}, 40.0f, Art::kWhite).SetText(name);
                    // The current language lights up in the accent colour.
                    button.GetComponent<engine::ui::ProceduralImage>()->SetColor(Art::kWhite);
                    // Starts from the colours the button already has, so parts of the block that
                    // are not set below, such as its timing, keep their values.
                    engine::ui::ColorBlock colours = button.colors();
                    colours.normalColor = Art::kQuiet;
                    colours.highlightedColor = {0.45f, 0.43f, 0.60f, 1.0f};
                    colours.pressedColor = Art::kAccent;
                    colours.selectedColor = {0.96f, 0.55f, 0.20f, 1.0f};
                    button.SetColors(colours);
                    // Keyed by locale, so the view can find the button of the current language and
                    // select it.
                    view.languageSelectables[locale] = &button;
                    y -= 110.0f;
                }
                // Created after the language buttons so that its veil lies over them and the close
                // cross while a language loads. It repeats the panel's 900 by 720 and its corner
                // radius of 44, and has to follow if the panel changes.
                GameObject& spinner = Art::Element(panel, "Spinner", {900.0f, 720.0f}, {0.0f, 0.0f});
                Art::Panel(spinner, "Veil", {900.0f, 720.0f}, {0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.8f}, 44.0f);
                Art::Panel(spinner, "Ring", {120.0f, 120.0f}, {0.0f, 0.0f}, Art::kAccent, 60.0f).SetBorderWidth(14.0f);
                spinner.SetActive(false);
                view.loadingSpinner = &spinner;
            }};
}

engine::Prefab PartyLandingScene::RateUsTemplate() {
    return {"RateUsView", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                auto& view = root.AddComponent<RateUsView>();
                // The popup logic sits on a holder below the root, apart from the RateUsView,
                // which reaches it through rateUsPopUp.
                GameObject& holder = Art::Element(root, "RateUs", {1000.0f, 700.0f}, {0.0f, 0.0f});
                auto& popup = holder.AddComponent<RateUsPopUp>();
                view.rateUsPopUp = &popup;
                GameObject& panel = Popup(holder, {1000.0f, 700.0f}, Call(popup, &RateUsPopUp::OnClose));
                // All five pages fill the same area of one panel and differ in which is switched
                // on. None is switched off here; RateUsPopUp receives all five and has to pick.
                // The close cross belongs to the panel and not to a page, so it serves them all.
                auto page = [&panel](const char* name) -> GameObject& { return Art::Element(panel, name, {1000.0f, 700.0f}, {0.0f, 0.0f}); };

                GameObject& main = page("Main");
                Art::KeyLabel(main, "rate_us_title", {860.0f, 80.0f}, {0.0f, 220.0f}, 54.0f, Art::kInk);
                Art::KeyLabel(main, "rate_us_content", {820.0f, 80.0f}, {0.0f, 130.0f}, 32.0f, Art::kSoftInk);
                GameObject& starsObject = Art::Element(main, "Stars", {800.0f, 140.0f}, {0.0f, 0.0f});
                auto& stars = starsObject.AddComponent<RateUsStarGroup>();
                for (int i = 0; i < 5; ++i) {
                    // The centres lie at -300, -150, 0, 150 and 300, so the row is centred and
                    // stars 120 wide have gaps of 30.
                    GameObject& star = Art::Element(starsObject, "Star", {120.0f, 120.0f}, {-300.0f + 150.0f * static_cast<float>(i), 0.0f});
                    auto& outline = star.AddComponent<engine::ui::ProceduralImage>();
                    outline.SetColor(Art::kAccent);
                    outline.SetRadius(60.0f);
                    outline.SetBorderWidth(8.0f);
                    auto& toggle = star.AddComponent<RateUsStarToggle>();
                    toggle.button = &star.AddComponent<engine::ui::Button>();
                    GameObject& fill = Art::Panel(star, "Filled", {96.0f, 96.0f}, {0.0f, 0.0f}, Art::kAccent, 48.0f).gameObject();
                    // Added after the fill so that the number stays readable when the star is
                    // filled. The star at index i shows i + 1, so the fifth, at index 4, reads 5.
                    Art::Label(star, "Number", {120.0f, 120.0f}, {0.0f, 0.0f}, 48.0f, Art::kInk).SetText(std::to_string(i + 1));
                    toggle.toggleGraphic = &fill;
                    // The position in toggles gives a star its meaning, so the stars have to be
                    // stored from left to right. The loop count must also match the number of
                    // slots the group has.
                    stars.toggles[static_cast<size_t>(i)] = &toggle;
                }
                engine::Ref<RateUsPopUp> popupRef(&popup);
                stars.onRatingUpdate.Add([popupRef](int rating) {
                    if (popupRef) popupRef->OnRatingUpdate(rating);
                });
                Art::Button(main, "Submit", "rate_us_submit", {360.0f, 90.0f}, {0.0f, -200.0f}, GameEmblem::ColourOf(GameId::FirstToFive),
                            Art::kWhite, Call(popup, &RateUsPopUp::OnSubmitRating));
                // A grey copy of the submit button with the same place, size and label, laid over
                // the real one. The popup shows it while there is nothing to submit and hides it
                // to uncover the button. It has to move together with the button.
                GameObject& cover = Art::Element(main, "SubmitCover", {360.0f, 90.0f}, {0.0f, -200.0f});
                auto& coverImage = cover.AddComponent<engine::ui::ProceduralImage>();
                coverImage.SetColor({0.85f, 0.85f, 0.88f, 1.0f});
                coverImage.SetRadius(45.0f);
                Art::KeyLabel(cover, "rate_us_submit", {360.0f, 90.0f}, {0.0f, 0.0f}, 36.0f, {0.6f, 0.6f, 0.65f, 1.0f});
                popup.mainPopUp = &main;
                popup.disabledButtonSubmitRating = &cover;

                GameObject& five = page("FiveStars");
                Art::KeyLabel(five, "rate_us_five_star_title", {860.0f, 80.0f}, {0.0f, 180.0f}, 54.0f, Art::kInk);
                Art::KeyLabel(five, "rate_us_five_star_content", {820.0f, 120.0f}, {0.0f, 60.0f}, 32.0f, Art::kSoftInk);
                Art::Button(five, "Review", "rate_us_write_review", {440.0f, 90.0f}, {0.0f, -140.0f}, GameEmblem::ColourOf(GameId::FirstToFive),
                            Art::kWhite, [popupRef] {
                                // Opening the review is a task, and a click handler cannot wait
                                // for it, so it is started and left to run on its own.
                                if (popupRef) popupRef->OnOpenAppReview().Forget("RateUsPopUp.OnOpenAppReview");
                            });
                popup.fiveStarPopUp = &five;

                GameObject& thanks = page("ThanksRating");
                Art::KeyLabel(thanks, "rate_us_thanks_title", {860.0f, 120.0f}, {0.0f, 20.0f}, 54.0f, Art::kInk);
                popup.thanksRatingPopUp = &thanks;

                GameObject& feedback = page("Feedback");
                Art::KeyLabel(feedback, "rate_us_feedback_title", {860.0f, 80.0f}, {0.0f, 220.0f}, 50.0f, Art::kInk);
                GameObject& field = Art::Element(feedback, "Field", {760.0f, 200.0f}, {0.0f, 20.0f});
                auto& fieldImage = field.AddComponent<engine::ui::ProceduralImage>();
                fieldImage.SetColor({0.93f, 0.93f, 0.96f, 1.0f});
                fieldImage.SetRadius(24.0f);
                auto& input = field.AddComponent<engine::ui::InputField>();
                // The field draws nothing by itself: the typed text and the placeholder are two
                // labels in the same place that are handed to it.
                auto& text = Art::Label(field, "Text", {720.0f, 180.0f}, {0.0f, 0.0f}, 32.0f, Art::kInk);
                input.SetTextComponent(&text);
                engine::ui::Text& placeholder = Art::KeyLabel(field, "rate_us_feedback_placeholder", {720.0f, 180.0f}, {0.0f, 0.0f}, 32.0f,
                                                              {0.6f, 0.6f, 0.65f, 1.0f});
                input.SetPlaceholder(&placeholder);
                input.onValueChanged.Add([popupRef](const std::string& value) {
                    if (popupRef) popupRef->OnFeedbackFieldUpdate(value);
                });
                Art::Button(feedback, "Send", "rate_us_submit", {360.0f, 90.0f}, {0.0f, -200.0f}, GameEmblem::ColourOf(GameId::FirstToFive),
                            Art::kWhite, Call(popup, &RateUsPopUp::OnSubmitFeedback));
                // Works like SubmitCover on the main page, here for the feedback's send button,
                // which it has to match in place and size.
                GameObject& feedbackCover = Art::Element(feedback, "SendCover", {360.0f, 90.0f}, {0.0f, -200.0f});
                auto& feedbackCoverImage = feedbackCover.AddComponent<engine::ui::ProceduralImage>();
                feedbackCoverImage.SetColor({0.85f, 0.85f, 0.88f, 1.0f});
                feedbackCoverImage.SetRadius(45.0f);
                Art::KeyLabel(feedbackCover, "rate_us_submit", {360.0f, 90.0f}, {0.0f, 0.0f}, 36.0f, {0.6f, 0.6f, 0.65f, 1.0f});
                popup.feedbackPopUp = &feedback;
                popup.disabledButtonSubmitFeedback = &feedbackCover;

                GameObject& thanksFeedback = page("ThanksFeedback");
                Art::KeyLabel(thanksFeedback, "rate_us_thanks_feedback", {860.0f, 160.0f}, {0.0f, 20.0f}, 44.0f, Art::kInk);
                popup.thanksFeedbackPopUp = &thanksFeedback;
            }};
}

engine::Prefab PartyLandingScene::TVHintTemplate() {
    return {"DemoTVSetupInstructorView", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                auto& view = root.AddComponent<DemoTVSetupInstructorView>();
                GameObject& panel = Popup(root, {1000.0f, 640.0f}, {});
                // A TV drawn from a screen and a stand.
                Art::Panel(panel, "Screen", {260.0f, 160.0f}, {0.0f, 170.0f}, Art::kInk, 18.0f);
                Art::Panel(panel, "Picture", {220.0f, 120.0f}, {0.0f, 170.0f}, GameEmblem::ColourOf(GameId::QuickDemo), 10.0f);
                Art::Panel(panel, "Stand", {120.0f, 16.0f}, {0.0f, 80.0f}, Art::kInk, 8.0f);
                Art::KeyLabel(panel, "tv_hint_title", {900.0f, 70.0f}, {0.0f, 20.0f}, 50.0f, Art::kInk);
                Art::KeyLabel(panel, "tv_hint_content", {880.0f, 100.0f}, {0.0f, -70.0f}, 30.0f, Art::kSoftInk);
                // The three answers are 280 wide and stand 300 apart, so there are 20 units
                // between them. With no cross on this popup they are the ways out, and each goes
                // to its own method of the view.
                Art::Button(panel, "LearnMore", "tv_hint_learn_more", {280.0f, 84.0f}, {-300.0f, -220.0f}, Art::kQuiet, Art::kWhite,
                            Call(view, &DemoTVSetupInstructorView::TapLearnMoreButton));
                Art::Button(panel, "Ignore", "tv_hint_ignore", {280.0f, 84.0f}, {0.0f, -220.0f}, GameEmblem::ColourOf(GameId::FirstToFive),
                            Art::kWhite, Call(view, &DemoTVSetupInstructorView::TapIgnoreButton));
                Art::Button(panel, "DontShow", "tv_hint_dont_show", {280.0f, 84.0f}, {300.0f, -220.0f}, Art::kQuiet, Art::kWhite,
                            Call(view, &DemoTVSetupInstructorView::TapSuppressMessage));
            }};
}

engine::Prefab PartyLandingScene::TVInstructionsTemplate() {
    return {"MobileTVSetupOnboardingView", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                auto& view = root.AddComponent<MobileTVSetupOnboardingView>();
                GameObject& panel = Popup(root, {1100.0f, 760.0f}, {});
                Art::KeyLabel(panel, "tv_setup_title", {900.0f, 80.0f}, {0.0f, 290.0f}, 54.0f, Art::kInk);
                const char* steps[] = {"tv_setup_step_1", "tv_setup_step_2", "tv_setup_step_3"};
                float y = 160.0f;
                // The three steps stand at y = 160, 30 and -100. The disc ends at x = -415 and the
                // text box starts at -370. The numbers 32 to 34 only pick the discs' colours.
                for (int i = 0; i < 3; ++i) {
                    Art::Panel(panel, "Step", {70.0f, 70.0f}, {-450.0f, y}, GameEmblem::ColourOf(static_cast<GameId>(32 + i)), 35.0f);
                    Art::Label(panel, "StepNumber", {70.0f, 70.0f}, {-450.0f, y}, 36.0f, Art::kWhite).SetText(std::to_string(i + 1));
                    auto& text = Art::KeyLabel(panel, steps[i], {820.0f, 110.0f}, {40.0f, y}, 32.0f, Art::kInk);
                    // Left-aligned so that each step starts beside its number, however long the
                    // translation is.
                    text.SetAlignment(engine::ui::UiTextAlignment::Left);
                    y -= 130.0f;
                }
                // Confirm and Done take the same place, so one of them at most should be on at a
                // time. The view gets the game objects and not the buttons, because it has to
                // switch them on and off whole.
                view.confirmButton = &Art::Button(panel, "Confirm", "button_start", {360.0f, 90.0f}, {0.0f, -290.0f},
                                                  GameEmblem::ColourOf(GameId::FirstToFive), Art::kWhite,
                                                  Call(view, &MobileTVSetupOnboardingView::TapConfirmButton))
                                         .gameObject();
                view.closeButton = &Art::Button(panel, "Done", "button_done", {360.0f, 90.0f}, {0.0f, -290.0f}, Art::kQuiet,
                                                Art::kWhite, Call(view, &MobileTVSetupOnboardingView::TapCloseButton))
                                       .gameObject();
            }};
}

engine::Prefab PartyLandingScene::ThankYouTemplate() {
    return {"BetaEmailSurveySubmittedView", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                // ScreenRoot has to come first: it supplies the canvas that is used here without a
                // check. The sorting order of 40 lifts the screen above canvases with a lower one,
                // and the e-mail survey uses the same value.
                root.GetComponent<engine::ui::Canvas>()->SetSortingOrder(40);
                auto& view = root.AddComponent<BetaEmailSurveySubmittedView>();
                GameObject& panel = Popup(root, {900.0f, 560.0f}, {});
                // The emblem is borrowed as a round badge, with its glyph replaced by a tick.
                Art::Emblem(panel, {0.0f, 150.0f}, 150.0f, false).glyph->SetText("✓");
                Art::KeyLabel(panel, "survey_coming_soon_email_thank_you_title", {800.0f, 80.0f}, {0.0f, 10.0f}, 54.0f, Art::kInk);
                Art::KeyLabel(panel, "survey_coming_soon_email_thank_you_content", {800.0f, 90.0f}, {0.0f, -80.0f}, 32.0f, Art::kSoftInk);
                Art::Button(panel, "Back", "button_ok", {320.0f, 90.0f}, {0.0f, -200.0f}, GameEmblem::ColourOf(GameId::FirstToFive),
                            Art::kWhite, Call(view, &BetaEmailSurveySubmittedView::DidTapBackButton));
            }};
}

engine::Prefab PartyLandingScene::EmailSurveyTemplate() {
    return {"ComingSoonEmailSurvey", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                root.GetComponent<engine::ui::Canvas>()->SetSortingOrder(40);
                auto& survey = root.AddComponent<SurveyManager>();
                survey.surveyId = "coming_soon_email";
                // The group comes from ScreenRoot, so this line depends on the call above.
                survey.canvasGroup = root.GetComponent<engine::ui::CanvasGroup>();
                survey.showWelcomePage = false;
                // The survey has three ways out with different meanings: the cross terminates it,
                // Not now skips it, and Send moves on past the question.
                GameObject& panel = Popup(root, {1000.0f, 600.0f}, Call(survey, &SurveyManager::TerminateSurvey));
                GameObject& questions = Art::Element(panel, "Questions", {1000.0f, 600.0f}, {0.0f, 0.0f});
                GameObject& emailObject = Art::Element(questions, "email", {1000.0f, 400.0f}, {0.0f, 40.0f});
                auto& email = emailObject.AddComponent<TextInputQuestion>();
                email.questionId = "email";
                email.title = "survey_coming_soon_email_title";
                email.type = SurveyQuestion::QuestionType::TextInput;
                email.format = TextInputQuestion::TextFormat::Email;
                email.titleLabel = &Art::KeyLabel(emailObject, "survey_coming_soon_email_title", {900.0f, 80.0f}, {0.0f, 150.0f}, 54.0f, Art::kInk);
                Art::KeyLabel(emailObject, "survey_coming_soon_email_description", {880.0f, 100.0f}, {0.0f, 50.0f}, 30.0f, Art::kSoftInk);
                GameObject& field = Art::Element(emailObject, "Field", {700.0f, 80.0f}, {0.0f, -60.0f});
                auto& fieldImage = field.AddComponent<engine::ui::ProceduralImage>();
                fieldImage.SetColor({0.93f, 0.93f, 0.96f, 1.0f});
                fieldImage.SetRadius(20.0f);
                auto& input = field.AddComponent<engine::ui::InputField>();
                input.SetContentType(engine::ui::InputField::ContentType::EmailAddress);
                input.SetTextComponent(&Art::Label(field, "Text", {660.0f, 80.0f}, {0.0f, 0.0f}, 32.0f, Art::kInk));
                engine::ui::Text& placeholder = Art::KeyLabel(field, "survey_coming_soon_email_placeholder", {660.0f, 80.0f}, {0.0f, 0.0f},
                                                              32.0f, {0.6f, 0.6f, 0.65f, 1.0f});
                input.SetPlaceholder(&placeholder);
                email.inputField = &input;
                email.textInputImage = &fieldImage;
                engine::Ref<TextInputQuestion> emailRef(&email);
                // The new text is ignored because DidInputText takes none; the question has the
                // input field itself and can read the value there.
                input.onValueChanged.Add([emailRef](const std::string&) {
                    if (emailRef) emailRef->DidInputText();
                });
                engine::Ref<SurveyManager> surveyRef(&survey);
                Art::Button(questions, "Send", "button_done", {320.0f, 90.0f}, {170.0f, -200.0f}, GameEmblem::ColourOf(GameId::FirstToFive),
                            Art::kWhite, [surveyRef] {
                                if (surveyRef) surveyRef->ProceedToNextQuestion(false);
                            });
                Art::Button(questions, "NotNow", "button_not_now", {320.0f, 90.0f}, {-170.0f, -200.0f}, Art::kQuiet, Art::kWhite,
                            Call(survey, &SurveyManager::SkipSurvey));
                // This is the only question, so a successful Send leads past the end of the list.
                // The question has to be fully wired by this point only in the sense that the
                // survey reads it through this reference, not a copy.
                survey.questions.emplace_back(&email);
                survey.questionPage = &questions;
                // A sibling of the questions page with the same size, so the survey can swap one
                // for the other inside the same panel. It starts hidden.
                GameObject& thanks = Art::Element(panel, "ThankYou", {1000.0f, 600.0f}, {0.0f, 0.0f});
                Art::KeyLabel(thanks, "survey_coming_soon_email_thank_you_title", {900.0f, 90.0f}, {0.0f, 30.0f}, 56.0f, Art::kInk);
                thanks.SetActive(false);
                survey.thankYouPage = &thanks;
            }};
}

engine::Prefab PartyLandingScene::QuickMatchPopupTemplate() {
    return {"QuickmatchDetailsPopupView", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                auto& view = root.AddComponent<QuickmatchDetailsPopupView>();
                view.bestOfNMetagameConfig = SharedMatchConfig();
                // The count of all mini-games, the same as in the tile's estimate, and not of the
                // playable ones. Were the two to differ, the popup could open with other rounds
                // than the tile's duration is based on.
                view.availableMiniGames = MiniGameCount();
                GameObject& panel = Popup(root, {1000.0f, 720.0f}, Call<BaseMetaGameDetailsView>(view, &BaseMetaGameDetailsView::TapCloseButton));
                const glm::vec4 colour = GameEmblem::ColourOf(GameId::FirstToFive);
                Art::Panel(panel, "Head", {1000.0f, 150.0f}, {0.0f, 285.0f}, colour, 44.0f);
                Art::KeyLabel(panel, "tile_title_quickmatch", {800.0f, 90.0f}, {0.0f, 285.0f}, 60.0f, Art::kWhite);
                view.playerAndDurationLabel = &Art::Label(panel, "PlayersAndDuration", {860.0f, 60.0f}, {0.0f, 160.0f}, 34.0f, Art::kSoftInk);
                view.introLabel = &Art::Label(panel, "Intro", {860.0f, 70.0f}, {0.0f, 90.0f}, 38.0f, Art::kInk);
                // Builds one round button and returns a pointer for the view. Fewer and More stand
                // at x = -260 and 260 and are 120 wide, so they leave -200 to 200 free for the
                // counter, whose panel is 220 wide. The glyph is a child of the button, so it
                // moves with it.
                auto stepper = [&](const char* name, const char* glyph, float x, void (QuickmatchDetailsPopupView::*method)()) {
                    engine::ui::Button& button = Art::Button(panel, name, "", {120.0f, 120.0f}, {x, -60.0f}, colour, Art::kWhite, Call(view, method));
                    Art::Label(button.gameObject(), "Glyph", {120.0f, 120.0f}, {0.0f, 0.0f}, 70.0f, Art::kWhite).SetText(glyph);
                    return &button;
                };
                view.decrementButton = stepper("Fewer", "−", -260.0f, &QuickmatchDetailsPopupView::DecrementNumberOfRounds);
                view.incrementButton = stepper("More", "+", 260.0f, &QuickmatchDetailsPopupView::IncrementNumberOfRounds);
                Art::Panel(panel, "Count", {220.0f, 150.0f}, {0.0f, -50.0f}, {0.96f, 0.94f, 0.99f, 1.0f}, 30.0f);
                // The number and the word for rounds are separate labels without text here; the
                // view writes both when the count changes.
                view.numberOfRoundsLabel = &Art::Label(panel, "Rounds", {200.0f, 110.0f}, {0.0f, -35.0f}, 90.0f, Art::kInk);
                view.roundsLabel = &Art::Label(panel, "RoundsWord", {200.0f, 40.0f}, {0.0f, -105.0f}, 28.0f, Art::kSoftInk);
                Art::Button(panel, "Start", "button_start", {380.0f, 96.0f}, {0.0f, -260.0f}, colour, Art::kWhite,
                            Call<BaseMetaGameDetailsView>(view, &BaseMetaGameDetailsView::TapStartButton));
                root.AddComponent<OnLocaleChangedTrigger>();
            }};
}

// Unlike the quick match popup, this one is not a built-in choice in TileTemplate. The tile gets
// it when content.detailsPopups maps GameOfTheDay to it.
engine::Prefab PartyLandingScene::GameOfTheDayPopupTemplate() {
    return {"GameOfTheDayDetailsView", [](GameObject& root) {
                Art::ScreenRoot(root, true);
                auto& view = root.AddComponent<GameOfTheDayDetailsView>();
                GameObject& panel = Popup(root, {1000.0f, 720.0f}, Call<BaseMetaGameDetailsView>(view, &BaseMetaGameDetailsView::TapCloseButton));
                const glm::vec4 colour = GameEmblem::ColourOf(GameId::GameOfTheDay);
                Art::Panel(panel, "Head", {1000.0f, 150.0f}, {0.0f, 285.0f}, colour, 44.0f);
                Art::KeyLabel(panel, "tile_title_game_of_the_day", {800.0f, 90.0f}, {0.0f, 285.0f}, 60.0f, Art::kWhite);
                // The day's game: its emblem and its name.
                GameEmblem& icon = Art::Emblem(panel, {0.0f, 60.0f}, 220.0f, false);
                // The same darkening as on the tile, so the emblem looks alike in both places: a
                // channel of 0.5 becomes 0.36.
                icon.badge->SetColor({colour.r * 0.72f, colour.g * 0.72f, colour.b * 0.72f, 1.0f});
                // The day's game is not known when the popup is built, so the view gets the emblem
                // and the empty name label to fill in.
                view.gameIconImage = &icon;
                view.gameNameLabel = &Art::Label(panel, "GameName", {860.0f, 70.0f}, {0.0f, -100.0f}, 46.0f, Art::kInk);
                Art::KeyLabel(panel, "tile_description_game_of_the_day", {860.0f, 60.0f}, {0.0f, -170.0f}, 30.0f, Art::kSoftInk);
                Art::Button(panel, "Start", "button_start", {380.0f, 96.0f}, {0.0f, -275.0f}, colour, Art::kWhite,
                            Call<BaseMetaGameDetailsView>(view, &BaseMetaGameDetailsView::TapStartButton));
                root.AddComponent<OnLocaleChangedTrigger>();
            }};
}

// Creates the objects the landing needs before its first screen opens. The view manager is given
// prefabs only, so the gallery and the popups are not created here.
void PartyLandingScene::Build(engine::Scene& scene, const PartyLandingContent& content) {
    GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    cameraObject.transform().SetPosition({0.0f, 0.0f, -10.0f});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    // Half the visible height: the camera shows 10.8 units from top to bottom, which is 100
    // reference pixels per unit at the canvas height of 1080.
    camera.orthographicSize = 5.4f;
    camera.backgroundColor = engine::Color(LandingArt::kNight.r, LandingArt::kNight.g, LandingArt::kNight.b);
    // The landing is drawn by its canvases; scene objects over it (the match's costume pieces) show
    // only through the camera that draws them into the match's camera picture.
    camera.cullingMask = 0;
    auto& events = scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();

    GameObject& root = scene.CreateGameObject("PartyGameViewManager");
    LandingArt::Stretch(root);
    root.AddComponent<engine::ui::Canvas>();
    auto& scaler = root.AddComponent<engine::ui::CanvasScaler>();
    scaler.SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution({1920.0f, 1080.0f});
    // Scales by height alone. A screen of 1280 by 720 gets a scale of 720 / 1080, about 0.67, and
    // one of 2400 by 1080 gets 1 and shows more at the sides. Vertical positions therefore keep
    // their place on all screen shapes, while the visible width varies.
    scaler.SetMatchWidthOrHeight(1.0f);

    // A child of the view manager's object, so the music lives as long as the landing does.
    GameObject& music = GameObject::Create("BGMManager", &root);
    auto& source = music.AddComponent<engine::AudioSource>();
    source.SetClip(LoadMusic());
    source.SetLoop(true);
    source.SetVolume(kMusicVolume);
    source.SetPlayOnAwake(true);
    auto& bgm = music.AddComponent<BGMManager>();
    bgm.audioSource = &source;

    // Has to be in place before the gallery is built, because TaskButton fetches the instance and
    // its first task once and does not look again.
    auto& tasks = scene.CreateGameObject("TaskManager").AddComponent<TaskManager>();
    tasks.tasks.push_back(std::make_shared<FollowOnInstagramTask>());

    GameObject& recorder = scene.CreateGameObject("MetaGameRecordingManager");
    auto& recording = recorder.AddComponent<SceneRecordingManager>();
    recording.SetContentCameras({&camera});
    recording.skipFrame = 1;

    auto& manager = root.AddComponent<PartyGameViewManager>();
    manager.eventSystem = &events;
    manager.metaGameRecordingManager = &recording;
    // From here on, the manager owns its own prefabs. The gallery's carries a copy of content, so
    // the scene does not depend on the object passed to Build.
    manager.metaGameListViewTemplate = GalleryTemplate(content);
    manager.settingsViewTemplate = SettingsTemplate();
    manager.languageSelectionViewTemplate = LanguageTemplate();
    manager.betaEmailSurveyTemplate = EmailSurveyTemplate();
    manager.betaEmailSurveySubmittedView = ThankYouTemplate();
    manager.rateUsView = RateUsTemplate();
    manager.demoTVSetupInstructorViewTemplate = TVHintTemplate();
    // Both platforms have their own slot but are filled by the same function, so they show the
    // same steps. Instructions for one platform can be changed by giving its slot another prefab.
    manager.iosInstructionsViewTemplate = TVInstructionsTemplate();
    manager.androidInstructionsViewTemplate = TVInstructionsTemplate();
    // The flag chooses between the normal and the wide form of the dialog, and the manager needs
    // both.
    manager.alertDialogTemplate = AlertDialogTemplate::Make(false);
    manager.alertDialogTemplateWide = AlertDialogTemplate::Make(true);

    // The debug-panel gate, told of the panel's visibility by the landing.
    auto& debug = scene.CreateGameObject("DebugManager").AddComponent<DebugManager>();
    debug.devWhiteList = DevWhiteList::Load();
    debug.partyGameViewManager = &manager;
}

std::shared_ptr<engine::AudioClip> PartyLandingScene::LoadMusic() {
    return engine::AudioClip::Load((engine::AppPaths::StreamingAssetsPath() / kMusicPath).string());
}

void PartyLandingScene::Register(PartyLandingContent content) {
    // Nothing is built here. The builder keeps its own copy of content and uses it each time the
    // scene is built, so changes the caller makes to its own object afterwards have no effect; a
    // new set of tiles needs another registration.
    engine::SceneManager::RegisterScene(kSceneName, [content](engine::Scene& scene) { Build(scene, content); });
}

}  // namespace Fizzmoor::Common
