/*
 * Checks when the two players are dressed, when the shared countdown ends, what survives the
 * screen, and which collection is chosen. The timed tests call Start and then RunUntil, which
 * feeds poses frame by frame and records when parts appear and when players and screen become
 * ready; the assertions then compare those records. Changes are noticed at the end of a frame, so
 * times may differ by two frames, about 0.067 s. The collection tests at the end call the
 * selection and availability code directly and run no frames.
 */
#include "engine/base/Random.h"
#include "landing/costumesetup/tests/CostumeSetupTestScene.h"
#include "landing/testing/LandingServicesFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Fizzmoor::Common {
namespace {

using namespace Fizzmoor::Common::testing;
constexpr double kCostumeSetupViewDt = 1.0 / 30.0;

class CostumeSetupViewTest : public LandingServicesFixture {
protected:
    void Start(std::vector<std::shared_ptr<const CostumeCollection>> collections = {GlovesAndKnees()}) {
        scene.Build(*test, std::move(collections));
        test->RunFrames(1, kCostumeSetupViewDt);
        // Taken after the first frame, so that times count from when the components have started.
        start = engine::Time::time();
    }
    double Now() const { return engine::Time::time() - start; }
    // Frames until `seconds` after the start, both players standing in their halves unless `one`
    // or `two` is switched off.
    void RunUntil(double seconds, bool one = true, bool two = true) {
        // The argument is a point in time and not a duration: RunUntil(9.5) after RunUntil(4.6)
        // adds about 4.9 s. The small margin absorbs rounding in the summed frame times, which
        // could otherwise cost an extra frame.
        while (Now() < seconds - 1e-9) {
            // The frame's middle is at x = 128. With wrists 16 pixels out, the bodies cover 44 to
            // 76 and 174 to 206, each well inside its own half.
            scene.Raise(one ? Body(60) : nullptr, two ? Body(190) : nullptr);
            test->RunFrames(1, kCostumeSetupViewDt);
            for (size_t p = 0; p < 2; ++p) {
                const size_t count = scene.containers[p]->assignedCostumes.size();
                // Records a change in size, not single parts, so a pair or a hat with its nose
                // gives one time: the sizes 1, 3, 5 make three entries.
                if (count != partCounts[p]) {
                    partTimes[p].push_back(Now());
                    partCounts[p] = count;
                }
                // Keeps the first time; a later loss of readiness is not recorded.
                if (!readyAt[p] && scene.containers[p]->costumeReady.Value()) readyAt[p] = Now();
            }
            if (!screenReadyAt && scene.view->setupState.Value() == CostumeSetupState::Ready) screenReadyAt = Now();
        }
    }

    CostumeSetupScene scene;
    double start = 0.0;
    std::array<size_t, 2> partCounts{};
    std::array<std::vector<double>, 2> partTimes;
    std::array<std::optional<double>, 2> readyAt;
    std::optional<double> screenReadyAt;
};

TEST_F(CostumeSetupViewTest, DressingTimesWithoutAHeadPart) {
    Start();
    RunUntil(6.0);
    for (size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        // Tag at 2 s (never before the silhouette delay); gloves 0.25 s and knee pads 1.75 s later.
        ASSERT_EQ(partTimes[p].size(), 3u);
        EXPECT_NEAR(partTimes[p][0], 2.0, 2 * kCostumeSetupViewDt);
        EXPECT_NEAR(partTimes[p][1] - partTimes[p][0], 0.25, 2 * kCostumeSetupViewDt);
        EXPECT_NEAR(partTimes[p][2] - partTimes[p][0], 1.75, 2 * kCostumeSetupViewDt);
        ASSERT_TRUE(readyAt[p]);
        // Readiness follows the last part by 0.7 s, so it falls at about 2.0 + 1.75 + 0.7 = 4.45
        // s.
        EXPECT_NEAR(*readyAt[p] - partTimes[p][2], 0.7, 2 * kCostumeSetupViewDt);
        for (const auto& part : scene.containers[p]->assignedCostumes) {
            ASSERT_TRUE(part);
            EXPECT_EQ(part->player, p == 0 ? Agent::PlayerOne : Agent::PlayerTwo);
        }
    }
}

TEST_F(CostumeSetupViewTest, HeadPartWithItsNoseComesFirstAndTheLastPartAfterThreeAndAQuarterSeconds) {
    auto collection = GlovesAndKnees();
    collection->outfits[0].headCostume = PartTemplate(CostumeComponent::Part::Hat);
    collection->outfits[0].matchingNoseCostume = PartTemplate(CostumeComponent::Part::Nose);
    Start({collection});
    RunUntil(7.0);
    ASSERT_EQ(partTimes[0].size(), 4u);  // tag; hat with nose; gloves; knee pads
    // One tag, hat and nose, two gloves and two knee pads.
    EXPECT_EQ(scene.containers[0]->assignedCostumes.size(), 7u);
    EXPECT_EQ(scene.containers[0]->assignedCostumes[1]->costumePart, CostumeComponent::Part::Hat);
    EXPECT_EQ(scene.containers[0]->assignedCostumes[2]->costumePart, CostumeComponent::Part::Nose);
    EXPECT_NEAR(partTimes[0][1] - partTimes[0][0], 0.25, 2 * kCostumeSetupViewDt);
    // The steps are 1.5 s apart, so the head step moves the knee pads from 1.75 s to 3.25 s after
    // the tag.
    EXPECT_NEAR(partTimes[0][3] - partTimes[0][0], 3.25, 2 * kCostumeSetupViewDt);
}

TEST_F(CostumeSetupViewTest, ScreenIsReadyFourSecondsAfterBothAreReadyEvenWhenThePlayersLeave) {
    Start();
    // Just past the expected readiness at about 4.45 s, so the countdown is running but far from
    // its end.
    RunUntil(4.6);
    ASSERT_TRUE(readyAt[0] && readyAt[1]);
    ASSERT_TRUE(scene.view->countdownStarted());
    // The countdown needs both players, so it counts from the later one.
    const double countdownFrom = std::max(*readyAt[0], *readyAt[1]);
    RunUntil(9.5, false, false);  // both step away during the countdown
    ASSERT_TRUE(screenReadyAt);
    EXPECT_NEAR(*screenReadyAt - countdownFrom, 4.0, 2 * kCostumeSetupViewDt);
    int readyCount = 0;
    // Subscribing delivers the current value at once, which accounts for the first count.
    scene.view->setupState.Subscribe([&](const CostumeSetupState& state) {
        if (state == CostumeSetupState::Ready) ++readyCount;
    });
    EXPECT_EQ(readyCount, 1) << "current value only";
    scene.view->PlayCountdownAndAdvance();  // the skip after the fact
    // Another 5.5 s, longer than the 4 s countdown, so a second one would have finished and raised
    // the count.
    RunUntil(15.0);
    EXPECT_EQ(readyCount, 1) << "Ready is set once";
}

TEST_F(CostumeSetupViewTest, OnePlayerAloneNeverStartsTheCountdown) {
    Start();
    // Long enough to prove the point: player one is ready at about 4.45 s, and a countdown from
    // there would have ended near 8.45 s.
    RunUntil(12.0, true, false);
    EXPECT_TRUE(scene.containers[0]->costumeReady.Value());
    EXPECT_FALSE(scene.containers[1]->costumeReady.Value());
    EXPECT_FALSE(scene.view->countdownStarted());
    EXPECT_EQ(scene.view->setupState.Value(), CostumeSetupState::AwaitingTrunk);
}

TEST_F(CostumeSetupViewTest, NoAvailableCollectionGivesTheTagOnlyAndLogs) {
    auto expired = GlovesAndKnees();
    // A season that is over makes the sole collection unavailable, so there is nothing to wear
    // after the tag.
    expired->isExpirable = true;
    expired->expirableDefinition.startDate = "2001-12-01";
    expired->expirableDefinition.endDate = "2002-01-01";
    Start({expired});
    RunUntil(8.0);
    // At least one message from each of the two containers.
    EXPECT_GE(test->log().Count(CostumeSetupPlayerContainer::kNoCollectionsError), 2);
    for (size_t p = 0; p < 2; ++p) {
        EXPECT_EQ(scene.containers[p]->assignedCostumes.size(), 1u) << "the tag";
        EXPECT_FALSE(scene.containers[p]->costumeReady.Value());
    }
    EXPECT_FALSE(scene.view->countdownStarted());
}

TEST_F(CostumeSetupViewTest, MovedCostumesOutliveTheScreenAndDestroyingAContainerStopsItsDressing) {
    Start();
    RunUntil(2.5);  // tags on, gloves on, knee pads still to come
    engine::GameObject& keeper = engine::GameObject::Create("Match");
    // Has to come before the screen is destroyed, as the containers are its children and would go
    // with it.
    scene.view->MoveCostumes(keeper.transform());
    scene.view->DisableCostumesAppearInAnimations();
    engine::Destroy(&scene.view->gameObject());
    // Gives the destruction a frame to complete before the containers are looked up.
    test->RunFrames(1, kCostumeSetupViewDt);
    ASSERT_EQ(keeper.GetComponentsInChildren<CostumeSetupPlayerContainer>(true).size(), 2u);
    CostumeSetupPlayerContainer* one = keeper.GetComponentsInChildren<CostumeSetupPlayerContainer>(true)[0];
    const size_t before = one->assignedCostumes.size();
    for (const auto& part : one->assignedCostumes) {
        EXPECT_EQ(part->entryAnimation, CostumeComponent::InitialEntryAnimation::None);
    }
    // The containers keep following the players and finish dressing under their new parent.
    for (int i = 0; i < 90; ++i) {
        scene.Raise(Body(60), Body(190));
        test->RunFrames(1, kCostumeSetupViewDt);
    }
    EXPECT_GT(one->assignedCostumes.size(), before);
    EXPECT_TRUE(one->costumeReady.Value());
    // A container destroyed mid-dressing adds nothing later and leaves no running routine behind.
    CostumeSetupScene second;
    second.Build(*test);
    for (int i = 0; i < 75; ++i) {  // 2.5 s: tag and gloves
        second.Raise(Body(60), Body(190));
        test->RunFrames(1, kCostumeSetupViewDt);
    }
    CostumeSetupPlayerContainer* doomed = second.containers[0];
    // The knee pads are still due at this point, so the dressing routine is interrupted in the
    // middle; the 3 s that follow run past their time.
    engine::Destroy(&doomed->gameObject());
    for (int i = 0; i < 90; ++i) {
        second.Raise(Body(60), Body(190));
        test->RunFrames(1, kCostumeSetupViewDt);
    }
    // A routine still working on the destroyed container would show up here as a failure, or below
    // as a logged error.
    EXPECT_EQ(test->unobservedFailures(), 0);
    EXPECT_EQ(test->log().Count(engine::LogLevel::Error, "CostumeSetupPlayerContainer"), 0);
}

TEST_F(CostumeSetupViewTest, CollectionChoiceIsUniformAmongPlainOnesAndAlwaysTheSeasonalOne) {
    auto a = GlovesAndKnees();
    auto b = GlovesAndKnees();
    auto seasonal = GlovesAndKnees();
    seasonal->isExpirable = true;
    seasonal->expirableDefinition.startDate = "2001-12-01";
    seasonal->expirableDefinition.endDate = "2002-01-01";
    seasonal->availableOutsideSeason = true;  // out of season but kept
    CostumeSetupPlayerContainer* container = nullptr;
    test->LoadScene([&](engine::Scene& s) { container = &s.CreateGameObject("Side").AddComponent<CostumeSetupPlayerContainer>(); });
    // A fixed seed makes the 400 draws repeatable.
    engine::Random::InitState(7);
    container->costumeCollections = {a, b};
    int firsts = 0;
    for (int i = 0; i < 400; ++i) firsts += container->SelectCostumeCollection() == a ? 1 : 0;
    // An even choice gives about 200 with a standard deviation of 10, so the limits lie five
    // deviations away.
    EXPECT_GT(firsts, 150);
    EXPECT_LT(firsts, 250);
    // The seasonal one stands in the middle, so taking the first or last entry would fail. It wins
    // all 20 draws although its occurrence weight out of season is 1, the same as a plain one's.
    container->costumeCollections = {a, seasonal, b};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(container->SelectCostumeCollection(), seasonal);
    container->costumeCollections = {b};
    EXPECT_EQ(container->SelectCostumeCollection(), b);
    container->costumeCollections = {};
    EXPECT_EQ(container->SelectCostumeCollection(), nullptr);
    // The single message comes from the empty list; none of the earlier choices logged one.
    EXPECT_EQ(test->log().Count(CostumeSetupPlayerContainer::kNoCollectionsError), 1);
}

TEST(CostumeCollectionTest, AvailabilityAndWeight) {
    struct Case {
        const char* name;
        bool isExpirable;
        const char* start;
        const char* end;
        bool outside;
        bool available;
        float weight;
    };
    // The dates lie far in the past or the future, so the results don't depend on the day the test
    // runs. An available collection weighs 1, or 3 during its season, and an unavailable one 0.
    const std::vector<Case> cases = {
        {"plain", false, "", "", false, true, 1.0f},
        {"in season", true, "2000-01-01", "2999-01-01", false, true, 3.0f},
        {"expired", true, "2001-12-01", "2002-01-01", false, false, 0.0f},
        {"expired but kept", true, "2001-12-01", "2002-01-01", true, true, 1.0f},
    };
    for (const Case& c : cases) {
        CostumeCollection collection;
        collection.isExpirable = c.isExpirable;
        collection.expirableDefinition.startDate = c.start;
        collection.expirableDefinition.endDate = c.end;
        collection.availableOutsideSeason = c.outside;
        EXPECT_EQ(collection.IsAvailable(), c.available) << c.name;
        // Exact comparison works because 0, 1 and 3 have exact float values.
        EXPECT_EQ(collection.OccurrenceWeight(), c.weight) << c.name;
    }
}

}  // namespace
}  // namespace Fizzmoor::Common
