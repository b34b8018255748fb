/*
 * Drives the collection list with real pointer and key events and checks what it shows, saves and
 * publishes. The fixture opens the list with five games under a plain view manager and counts what
 * arrives on its three brokers, so the tests can tell a request to close from an actual close.
 * Played states go through the save file and its observable mirror, which the badges follow. The
 * tests call Open first, since the list and its entries do not exist before it.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Pointer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "foundation/storage/SaveFileWrapper.h"
#include "foundation/views/ViewManager.h"
#include "landing/collection/MiniGameCollectionArt.h"
#include "landing/collection/PartyMiniGameSelectionView.h"
#include "landing/testing/LandingServicesFixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Fizzmoor::Common {
namespace {

using Played = std::map<std::string, bool>;

// The drawn collection list of five games on a 1280 x 720 overlay, opened by a plain view manager.
class MiniGameListTest : public LandingServicesFixture {
protected:
    // The entries are expected in this order, so the index passed to Entry() is also the index
    // into this table.
    static constexpr GameId kGames[] = {GameId::RezOzovida, GameId::EggDrop, GameId::VadoZedo, GameId::DeroRuri,
                                        GameId::NailedIt};

    // Reloads the save values after the base fixture is up, before a test seeds or reads the
    // played table.
    void SetUp() override {
        LandingServicesFixture::SetUp();
        LocalPersistence::SaveFileWrapper::InitValues();
    }

    // Seeds the played table, builds the scene, fills the list with games and opens it. The games
    // have to be in place before the list starts, because it makes its entries from them at that
    // point.
    void Open(const Played& played = {}) {
        // An empty table is not written, so those tests run with no stored entry at all.
        if (!played.empty()) {
            LocalPersistence::SaveFileWrapper::SaveWithObservable(LocalPersistence::SaveFileWrapper::kPlayedStandaloneMiniGameDict,
                                                                  played, Mirror());
        }
        engine::ui::UiSystem::SetScreenSize({1280.0f, 720.0f});
        test->LoadScene([this](engine::Scene& scene) {
            events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
            engine::GameObject& root = scene.CreateGameObject("Screens");
            engine::ui::RectTransform::Of(root);
            root.AddComponent<engine::ui::Canvas>();
            manager = &root.AddComponent<ViewManager>();
            manager->eventSystem = events;
        });
        engine::GameObject& object = engine::Instantiate(MiniGameCollectionArt::SelectionView(), &manager->gameObject());
        list = object.GetComponent<PartyMiniGameSelectionView>();
        for (GameId id : kGames) {
            auto game = std::make_shared<ActivityBase>();
            game->id = id;
            list->miniGames.push_back(game);
        }
        // A null game is recorded as Placeholder, so an unexpected empty publication shows up in
        // the comparison instead of crashing.
        list->onTapStart.Subscribe([this](const std::shared_ptr<ActivityBase>& game) { started.push_back(game ? game->id : GameId::Placeholder); });
        list->onTapClose.Subscribe([this](const EmptyMessage&) { ++closeTaps; });
        list->onBackKey.Subscribe([this](const EmptyMessage&) { ++backKeys; });
        manager->OpenView(list, false).Forget("list");
        // Gives the list a few frames to start, make its entries and take its first layout before
        // a test reads them.
        test->RunFrames(3);
    }

    // The in-memory copy of the saved table. Comparing it with a fresh load shows that both were
    // updated.
    static engine::ReactiveProperty<Played>& Mirror() { return LocalPersistence::SaveFileWrapper::playedStandaloneMiniGameDict(); }
    MiniGameButton& Entry(size_t index) const { return *list->miniGameButtons.at(index); }
    bool BadgeShown(size_t index) const { return Entry(index).miniGameIcon->newModeIcon->activeSelf(); }
    float IconScale(size_t index) const { return Entry(index).miniGameIcon->body->transform().localScale().x; }
    float ContentY() const { return list->scrollContentRect->anchoredPosition().y; }

    // Feeds a press and a release at the object's position in two separate frames, so the event
    // system sees the press before the release. The layout is brought up to date first, or the
    // point could be where the object used to be.
    void Tap(const engine::GameObject& object) {
        engine::ui::UiSystem::UpdateLayout();
        const glm::vec3 p = object.transform().position();
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Down, {p.x, p.y}});
        test->RunFrames(1);
        test->engine().input().pointer().Feed({engine::PointerEvent::Type::Up, {p.x, p.y}});
        test->RunFrames(1);
    }
    void Press(engine::KeyCode key) {
        test->PressKey(key);
        test->RunFrames(12);  // the icon's grow or shrink has ended
    }

    engine::ui::EventSystem* events = nullptr;
    ViewManager* manager = nullptr;
    PartyMiniGameSelectionView* list = nullptr;
    std::vector<GameId> started;
    int closeTaps = 0;
    int backKeys = 0;
};

// Covers the entries made from the template: their number, order, title and icon.
TEST_F(MiniGameListTest, OneEntryPerGameInOrderWithItsNameAndOwnIcon) {
    Open();
    // Fatal on a mismatch, because the loop below indexes the entries by the table's size.
    ASSERT_EQ(list->miniGameButtons.size(), std::size(kGames));
    for (size_t i = 0; i < std::size(kGames); ++i) {
        SCOPED_TRACE(GameIdMethods::Name(kGames[i]));
        EXPECT_EQ(Entry(i).game->id, kGames[i]);
        EXPECT_EQ(Entry(i).titleLabel->text(), GameIdMethods::DisplayName(kGames[i]));
        ASSERT_NE(Entry(i).miniGameIcon, nullptr) << "the icon is made from the entry's template";
        // The icon has to hang under the entry's own container, which an icon shared between
        // entries would fail for all but one.
        EXPECT_TRUE(Entry(i).miniGameIcon->gameObject().transform().parent() == &Entry(i).iconContainer->transform());
    }
}

// A game has three possible states in the table, missing, true and false, and false is the one
// that shows the badge.
TEST_F(MiniGameListTest, NewGameBadgeFollowsThePlayedTable) {
    // RezOzovida: no entry; EggDrop: played; VadoZedo: not yet played.
    Open({{"EggDrop", true}, {"VadoZedo", false}});
    EXPECT_FALSE(BadgeShown(0)) << "no entry, no badge";
    EXPECT_FALSE(BadgeShown(1)) << "played, no badge";
    EXPECT_TRUE(BadgeShown(2)) << "an entry false shows the badge";
    // Picking the game marks it as played and the badge goes at once.
    Tap(Entry(2).gameObject());
    // Read right after the tap's two frames with no reopening, so the badge must follow the mirror
    // while the list is on screen.
    EXPECT_FALSE(BadgeShown(2));
    EXPECT_EQ(started, std::vector<GameId>{GameId::VadoZedo});
}

// Taps the same entry twice to show that a repeat is published again while the saved table stays
// the same.
TEST_F(MiniGameListTest, TappedEntryIsSavedAsPlayedThenPublished) {
    Open();
    Tap(Entry(1).gameObject());
    Tap(Entry(1).gameObject());
    EXPECT_EQ(started, (std::vector<GameId>{GameId::EggDrop, GameId::EggDrop}));
    // Reads the file itself with an empty default, so a value that reached just the mirror would
    // fail here.
    const Played saved = saveFile->Load(LocalPersistence::SaveFileWrapper::kPlayedStandaloneMiniGameDict, Played{});
    EXPECT_EQ(saved, (Played{{"EggDrop", true}})) << "stays true when started again";
    EXPECT_EQ(Mirror().Value(), saved);
}

// Follows the highlight from the opening focus to the next entry, then starts that entry from the
// keyboard.
TEST_F(MiniGameListTest, FocusStartsOnTheFirstEntryAndMovesWithTheArrows) {
    Open();
    // Lets the opening highlight finish growing, since Open runs only three frames and the scale
    // is compared exactly.
    test->RunFrames(12);
    EXPECT_EQ(list->highlightedButton.get(), &Entry(0));
    EXPECT_FLOAT_EQ(IconScale(0), MiniGameIcon::kSelectedScale);
    // The opening focus has sort order 0, which does not scroll.
    EXPECT_FLOAT_EQ(ContentY(), 0.0f);
    Press(engine::KeyCode::DownArrow);
    EXPECT_EQ(list->highlightedButton.get(), &Entry(1));
    EXPECT_FALSE(Entry(0).miniGameIcon->isSelected);
    EXPECT_FLOAT_EQ(IconScale(0), 1.0f) << "the previous entry's icon shrinks back";
    EXPECT_FLOAT_EQ(IconScale(1), MiniGameIcon::kSelectedScale);
    // OK starts the focused game.
    Press(engine::KeyCode::Return);
    EXPECT_EQ(started, std::vector<GameId>{GameId::EggDrop});
}

// Walks the focus down to the last entry and back to the first, checking the content's offset at
// the middle, at the end and at the top.
TEST_F(MiniGameListTest, FocusedEntriesScrollToTheMiddleWithinTheContent) {
    Open();
    // The distance between the centres of two neighbouring entries, and so the scroll expected for
    // one step of focus.
    const float step = MiniGameCollectionArt::kEntryHeight + MiniGameCollectionArt::kEntrySpacing;
    Press(engine::KeyCode::DownArrow);
    Press(engine::KeyCode::DownArrow);  // the third entry
    engine::ui::UiSystem::UpdateLayout();
    const auto& viewport = *list->scrollRect->viewport();
    // Compared in world space, because the viewport and the entry have different parents and their
    // local positions do not match up.
    const float viewportMiddle = viewport.transform().TransformPoint(glm::vec3(viewport.rect().center(), 0.0f)).y;
    const auto& third = engine::ui::RectTransform::Of(Entry(2).gameObject());
    EXPECT_NEAR(third.transform().TransformPoint(glm::vec3(third.rect().center(), 0.0f)).y, viewportMiddle, 0.5f)
        << "the third entry sits in the middle";
    EXPECT_GT(ContentY(), 0.0f);
    const float third_y = ContentY();
    Press(engine::KeyCode::DownArrow);
    // The fourth entry lies one step below the third, so centring it moves the content by that
    // same step.
    EXPECT_NEAR(ContentY(), third_y + step, 0.5f);
    Press(engine::KeyCode::DownArrow);  // the last entry: never beyond the content's height
    EXPECT_LE(ContentY(), list->scrollContentRect->rect().height);
    // Back up to the first entry: it does not scroll, the second does but never above the top.
    Press(engine::KeyCode::UpArrow);
    // The three presses take the focus from index 4 through 3 and 2 to 1, the second entry.
    Press(engine::KeyCode::UpArrow);
    Press(engine::KeyCode::UpArrow);
    EXPECT_GE(ContentY(), 0.0f);
    // Kept as a reference: the next press focuses the first entry, which must leave this offset
    // alone.
    const float second_y = ContentY();
    Press(engine::KeyCode::UpArrow);
    EXPECT_EQ(list->highlightedButton.get(), &Entry(0));
    EXPECT_FLOAT_EQ(ContentY(), second_y) << "the first entry never scrolls the list";
}

// Covers the early return for a missing target.
TEST_F(MiniGameListTest, SnapWithoutTargetChangesNothing) {
    Open();
    // A nonzero offset, so that a jump back to the top would be noticed.
    list->scrollContentRect->SetAnchoredPosition({0.0f, 40.0f});
    list->SnapTo(nullptr);
    EXPECT_FLOAT_EQ(ContentY(), 40.0f);
}

// Separates the two ways out: the button publishes and leaves the list open, while the key also
// has the view manager close it.
TEST_F(MiniGameListTest, BackButtonPublishesCloseAndBackKeyClosesTheList) {
    Open();
    Tap(list->backButton->gameObject());
    EXPECT_EQ(closeTaps, 1);
    EXPECT_EQ(manager->TopView(), list) << "the button only asks; its owner closes the list";
    // A direct call publishes without closing anything. The close comes from the view manager when
    // the real key is pressed below.
    EXPECT_TRUE(list->OnBackPressed());
    EXPECT_EQ(backKeys, 1);
    test->PressKey(engine::KeyCode::Escape);
    test->RunFrames(20);
    // The second count comes from the Escape key, which shows that the view manager goes through
    // OnBackPressed.
    EXPECT_EQ(backKeys, 2);
    EXPECT_EQ(manager->TopView(), nullptr) << "the back key closes the list";
    EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace Fizzmoor::Common
