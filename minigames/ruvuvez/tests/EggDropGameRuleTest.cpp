/*
 * Checks the rule that runs the game: it turns basket results and lost eggs into money, plays
 * award sounds and spawns pairs of baskets on a schedule. Build wires a whole scene around the
 * rule and runs one frame, leaving it in setup. Tests then set the core's state to Playing, which
 * starts the belts and the first pair within the assignment itself, and later to Ending, which
 * stops new pairs. Time moves on only when a test runs frames, so waits can be checked to within
 * one frame. Each Build starts a new scene with scores at zero.
 */
#include "minigames/ruvuvez/EggDropGameRule.h"

#include "buildingblocks/kit/AudioSourceManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"
#include "engine/time/Time.h"
#include "gameruntime/core/PartyGameCore.h"
#include "gameruntime/scores/BazaarPartyScoreController.h"
#include "gameruntime/sessions/BazaarPartyGameSessionController.h"
#include "minigames/common/BoundaryDestructive.h"
#include "minigames/common/ConveyorBelt.h"
#include "minigames/ruvuvez/EggDropBasketBehaviour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Fizzmoor::EggDrop {
namespace {

using Fizzmoor::Common::BazaarPartyGameSessionController;
using Fizzmoor::Common::BazaarPartyScoreController;
using Fizzmoor::Common::BoundaryDestructive;
using Fizzmoor::Common::ConveyorBelt;
using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::GameState;
using Fizzmoor::Common::PartyGameCore;
using Key = CustomLabel::Key;

// Exact in binary, so waits end on predictable frames.
constexpr double kFrame = 1.0 / 64.0;

// The core, the session with two score controllers, the two belts, the bottom boundary and the
// rule; baskets are plain objects without bodies, so they stay where they appear.
class EggDropGameRuleTest : public ::testing::Test {
protected:
    EggDropGameRuleTest() {
        // Physics settings, random state and mixer format are shared by the whole process, so they
        // are put in a known state before each test. The two channels set here fix the buffer size
        // in the sound test.
        engine::Physics2D::ResetSettings();
        engine::Random::InitState(77);
        engine::AudioMixer::Instance().SetFormat(48000, 2);
    }
    ~EggDropGameRuleTest() override { engine::Physics2D::ResetSettings(); }

    void Build(Fizzmoor::Common::IntervalCurve curve = Fizzmoor::Common::IntervalCurve::Constant(2.0f)) {
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& sessionObject = scene.CreateGameObject("Session");
            session = &sessionObject.AddComponent<BazaarPartyGameSessionController>();
            left = &scene.CreateGameObject("Left", &sessionObject).AddComponent<BazaarPartyScoreController>();
            right = &scene.CreateGameObject("Right", &sessionObject).AddComponent<BazaarPartyScoreController>();
            session->leftScoreController = left;
            session->rightScoreController = right;

            engine::GameObject& audioObject = scene.CreateGameObject("Audio");
            auto& audio = audioObject.AddComponent<Rhythm::AudioSourceManager>();
            // The rule is never given this source directly; it has to reach it through the core's
            // AudioSourceManager.
            effect = &scene.CreateGameObject("Effect", &audioObject).AddComponent<engine::AudioSource>();
            audio.soundEffect = effect;

            core = &scene.CreateGameObject("Core").AddComponent<PartyGameCore>();
            auto activity = std::make_shared<ActivityBase>();
            activity->id = Fizzmoor::Common::GameId::EggDrop;
            activity->enableTimeLimit = false;
            core->activity = activity;
            auto match = std::make_shared<BestOfNMetagameConfig>();
            // The 30 seconds that the belts receive as gameDuration and over which the spawn curve
            // runs from 0 to 1.
            match->defaultGameDuration = 30;
            core->bestOfNMetagameConfig = match;
            core->sessionController = session;
            core->audioSourceManager = &audio;

            for (int i = 0; i < 2; ++i) {
                engine::GameObject& beltObject = scene.CreateGameObject(i == 0 ? "Belt1" : "Belt2");
                beltObject.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
                beltObject.AddComponent<engine::BoxCollider2D>().SetSize({8.0f, 0.3f});
                belts[static_cast<size_t>(i)] = &beltObject.AddComponent<ConveyorBelt>();
            }
            engine::GameObject& bottom = scene.CreateGameObject("Bottom");
            bottom.AddComponent<engine::BoxCollider2D>().SetSize({20.0f, 0.5f});
            boundary = &bottom.AddComponent<BoundaryDestructive>();

            // Created last, when everything it refers to exists; its fields are filled before the
            // first frame runs.
            rule = &scene.CreateGameObject("Rule").AddComponent<EggDropGameRule>();
            rule->bazaarScoreControllerGO = &sessionObject;
            rule->gameCore = core;
            rule->bottomDestructiveBoundary = boundary;
            rule->player1ConveyorBelt = belts[0];
            rule->player2ConveyorBelt = belts[1];
            rule->spawnRateCurve = curve;
            rule->debugKeyEnabled = false;
            rule->basketTemplate = BasketTemplate("Basket");
            // The two templates differ in name alone, which is how a test can tell from a spawned
            // basket which one was used.
            rule->goldBasketTemplate = BasketTemplate("GoldBasket");
        });
        engine.RunFrames(1, kFrame);
    }

    static engine::Prefab BasketTemplate(const char* name) {
        // No collider, body or count text is added, so spawning and configuring a basket must work
        // without them.
        return engine::Prefab{name, [](engine::GameObject& root) {
            root.SetTag("Basket");
            root.AddComponent<EggDropBasketBehaviour>();
        }};
    }

    // Rounds to the nearest whole frame: 0.1 s is 6.4 frames and runs 6, or 0.094 s; 0.2 s is 12.8
    // and runs 13, or 0.203 s.
    void RunSeconds(double seconds) { engine.RunFrames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }

    std::vector<EggDropBasketBehaviour*> Baskets() { return engine.scenes().FindAll<EggDropBasketBehaviour>(false); }

    // Runs frame by frame for `seconds`, noting the game time at which each basket appeared.
    std::vector<double> BasketTimes(double seconds) {
        // Notices new baskets by the growing count, which works because these baskets stay in the
        // scene. If one vanished in the frame another appeared, the new one would be missed. Times
        // are exact to one frame, 1/64 s.
        std::vector<double> times;
        size_t seen = Baskets().size();
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
            engine.RunFrames(1, kFrame);
            const size_t now = Baskets().size();
            for (; seen < now; ++seen) times.push_back(engine::Time::time());
        }
        return times;
    }

    void Play() {
        // The rule reacts during this assignment; the frame after it lets the schedule begin to
        // run.
        core->state = GameState::Playing;
        engine.RunFrames(1, kFrame);
    }

    engine::testing::TestEngine engine;
    BazaarPartyGameSessionController* session = nullptr;
    BazaarPartyScoreController* left = nullptr;
    BazaarPartyScoreController* right = nullptr;
    engine::AudioSource* effect = nullptr;
    PartyGameCore* core = nullptr;
    std::array<ConveyorBelt*, 2> belts{};
    BoundaryDestructive* boundary = nullptr;
    EggDropGameRule* rule = nullptr;
};

TEST_F(EggDropGameRuleTest, MoneyScoresAreShownOnBothScoreControllers) {
    Build();
    // Compares the score objects themselves: each controller must show the very score the rule
    // later adds to.
    EXPECT_EQ(left->mCurrentScore, rule->player1Score);
    EXPECT_EQ(right->mCurrentScore, rule->player2Score);
    EXPECT_EQ(rule->player1Score->playerIndex(), 0);
    EXPECT_EQ(rule->player2Score->playerIndex(), 1);
    EXPECT_TRUE(rule->player1Score->shouldAnimateDelta());
    EXPECT_EQ(rule->player1Score->stringValue(), "$0");
    EXPECT_EQ(rule->audioSource.get(), effect);
}

// A share for one player and the money both sides must show afterwards.
struct ResultRow {
    float share;
    int player;
    int left;
    int right;
};

TEST_F(EggDropGameRuleTest, BasketResultsBecomeMoneyForTheirPlayer) {
    // Shares are multiplied by 50 and rounded: 0.875 gives 43.75, so 44. Index 0 pays the left
    // side and 1 the right; the last row shows that index 3 also pays the right, with 2.5 x 50 =
    // 125.
    const std::vector<ResultRow> rows{
        {0.875f, 0, 44, 0}, {1.25f, 1, 0, 62}, {0.0f, 0, 0, 0}, {-0.1f, 1, 0, -5}, {2.5f, 3, 0, 125},
    };
    for (const ResultRow& row : rows) {
        Build();
        // One counter for both sides, so a value of 1 also proves that the other player's
        // controller was not updated.
        int updates = 0;
        left->scoreUpdated.Add([&](int, int) { ++updates; });
        right->scoreUpdated.Add([&](int, int) { ++updates; });
        EggDropResult result;
        result.percentageOfMaxScoreAwarded = row.share;
        result.playerIndex = row.player;
        result.position = {2.0f, 3.0f, 0.0f};
        rule->HandleBasketHitWithEgg(result);
        EXPECT_EQ(left->score(), row.left) << row.share;
        EXPECT_EQ(right->score(), row.right) << row.share;
        EXPECT_EQ(updates, row.share == 0.0f ? 0 : 1) << "a result of 0 changes nothing";
    }
}

TEST_F(EggDropGameRuleTest, AwardSoundPlaysItsRepeatCountTimesAFifthOfASecondApart) {
    Build();
    auto clip = engine::AudioClip::Create("award", std::vector<float>(480, 0.3f), 1, 48000);
    std::vector<float> out(2 * 2048);
    // Mixes 2048 frames, about 43 ms at 48000 Hz. The clip has 480 samples, or 10 ms, so a single
    // call plays it to its end. The buffer holds twice 2048 values for the two channels.
    auto mix = [&] { engine::AudioMixer::Instance().Mix(out.data(), 2048); };
    EggDropResult result;
    result.percentageOfMaxScoreAwarded = 1.0f;
    result.awardAudioClip = clip;
    result.audioRepeatCount = 2;
    rule->HandleBasketHitWithEgg(result);
    EXPECT_TRUE(effect->isPlaying()) << "the first at once";
    mix();
    EXPECT_FALSE(effect->isPlaying());
    // Eight frames, exactly 0.125 s. The next call adds six, so 14 frames or about 0.219 s have
    // passed when the second sound is checked, just beyond the 0.2 s wait.
    RunSeconds(0.125);
    EXPECT_FALSE(effect->isPlaying()) << "nothing in between";
    RunSeconds(0.1);
    EXPECT_TRUE(effect->isPlaying()) << "the second 0.2 s later";
    mix();
    RunSeconds(0.5);
    EXPECT_FALSE(effect->isPlaying()) << "no third";

    // The clip and its repeat count of 2 are still set, so the share of 0 alone must keep it
    // silent.
    result.percentageOfMaxScoreAwarded = 0.0f;
    rule->HandleBasketHitWithEgg(result);
    RunSeconds(0.5);
    EXPECT_FALSE(effect->isPlaying()) << "a result of 0 plays no sound";
}

// The labels on an egg that hit the bottom, and the money each side must show.
struct PenaltyRow {
    std::vector<Key> labels;
    int left;
    int right;
};

TEST_F(EggDropGameRuleTest, EggsTheBottomRemovesCostTheirPlayerTen) {
    // An egg without a player label costs nobody anything. One with both labels costs the left
    // player alone, so a single egg is never charged twice.
    const std::vector<PenaltyRow> rows{
        {{Key::Player1}, -10, 0},
        {{Key::Player2}, 0, -10},
        {{}, 0, 0},
        {{Key::Nose}, 0, 0},
        {{Key::Player1, Key::Player2}, -10, 0},
    };
    for (const PenaltyRow& row : rows) {
        Build();
        // The same event is sent before and during play. Only the second may count, so the totals
        // below are for one egg.
        boundary->destroyedObjectLabels.Invoke(row.labels, {1.0f, 0.0f, 0.0f});
        EXPECT_EQ(left->score(), 0) << "not counted before play";
        // If the second switch to Playing registered the handler again, one egg would cost 20.
        Play();
        Play();  // Playing set twice still counts every egg once
        boundary->destroyedObjectLabels.Invoke(row.labels, {1.0f, 0.0f, 0.0f});
        EXPECT_EQ(left->score(), row.left);
        EXPECT_EQ(right->score(), row.right);
    }
}

TEST_F(EggDropGameRuleTest, PlayStartsBothBeltsAndAPairOfIdenticalBasketsAtOnce) {
    Build();
    RunSeconds(3.0);
    EXPECT_TRUE(Baskets().empty()) << "no basket before play";
    EXPECT_FALSE(belts[0]->configuration);
    const double start = engine::Time::time();
    // Set directly instead of through Play(), so no frame passes: the belts' startTime must equal
    // start exactly, and the first basket must exist already.
    core->state = GameState::Playing;
    ASSERT_TRUE(belts[0]->configuration && belts[1]->configuration);
    EXPECT_DOUBLE_EQ(belts[0]->configuration->startTime, start);
    EXPECT_EQ(belts[0]->configuration->gameDuration, 30);
    EXPECT_EQ(belts[0]->configuration->playerIndex, 0);
    EXPECT_EQ(belts[1]->configuration->playerIndex, 1);
    EXPECT_TRUE(belts[0]->configuration->playSfx && belts[1]->configuration->playSfx);
    EXPECT_EQ(Baskets().size(), 1u) << "one of the pair comes at once";
    // Six frames, 0.094 s, just under the shortest delay of 0.1 s. The 0.06 s below adds four,
    // making 0.156 s, just over the longest delay of 0.15 s.
    RunSeconds(0.1);
    EXPECT_EQ(Baskets().size(), 1u) << "the other 0.1 to 0.15 s later";
    RunSeconds(0.06);
    std::vector<EggDropBasketBehaviour*> pair = Baskets();
    ASSERT_EQ(pair.size(), 2u);
    // Either player's basket may be the first of a pair, so the two are put in player order before
    // comparing.
    std::sort(pair.begin(), pair.end(), [](auto* a, auto* b) { return a->config.playerIndex < b->config.playerIndex; });
    EXPECT_EQ(pair[0]->config.playerIndex, 0);
    EXPECT_EQ(pair[1]->config.playerIndex, 1);
    // CopyWith(1) gives player 1's description player 2's index; after that, the two must be equal
    // in every compared field.
    EXPECT_EQ(pair[0]->config.CopyWith(1), pair[1]->config) << "same size, bonus and eggs";
    EXPECT_EQ(pair[0]->transform().position(), glm::vec3(-8.64f, 8.91f, 0.0f));
    EXPECT_EQ(pair[1]->transform().position(), glm::vec3(8.64f, 8.91f, 0.0f));
}

TEST_F(EggDropGameRuleTest, EveryPairOfManyIsIdenticalAndGoldBasketsComeFromTheGoldTemplate) {
    // Gaps lie between 0.4 and 0.75 s, so 20 s bring at least about 26 pairs, or 52 baskets,
    // comfortably more than the 40 required below.
    Build(Fizzmoor::Common::IntervalCurve::Constant(0.5f));
    Play();
    RunSeconds(20.0);
    core->state = GameState::Ending;
    // Without this wait a pair begun just before Ending could lack its second basket, and the two
    // lists would differ in length.
    RunSeconds(0.2);  // the later basket of the last pair
    std::vector<EggDropBasketBehaviour*> all = Baskets();
    ASSERT_GT(all.size(), 40u);
    int gold = 0;
    for (EggDropBasketBehaviour* basket : all) {
        const bool bonus = basket->config.bonusBasketMode != EggDropBasketBonusMode::None;
        // rfind with position 0 tests whether the name starts with "Gold". It must do so exactly
        // when the basket has a bonus.
        EXPECT_EQ(basket->gameObject().name().rfind("Gold", 0) == 0, bonus);
        gold += bonus;
    }
    EXPECT_GT(gold, 0);
    // Pairs appear together; each player-1 basket has a twin of player 2 with its description.
    std::vector<EggDropBasketConfig> ones, twos;
    for (EggDropBasketBehaviour* basket : all) (basket->config.playerIndex == 0 ? ones : twos).push_back(basket->config);
    ASSERT_EQ(ones.size(), twos.size());
    for (const EggDropBasketConfig& one : ones) {
        EXPECT_NE(std::find(twos.begin(), twos.end(), one.CopyWith(1)), twos.end());
    }
}

TEST_F(EggDropGameRuleTest, PairsFollowTheSpawnCurveMeasuredFromTheRulesStartAndStopAtEnding) {
    // 4 s between pairs at the rule's start, 1 s at the game's end (30 s later).
    Fizzmoor::Common::IntervalCurve curve;
    // The first number of a key is the progress through the game, the second the seconds between
    // pairs.
    curve.keys = {{0.0f, 4.0f}, {1.0f, 1.0f}};
    Build(curve);
    // Runs until 15 s after the rule's gameStartTime, taking off the time already spent. Progress
    // is then 0.5 and the curve stands at 4 - 3 x 0.5 = 2.5 s.
    RunSeconds(15.0 - engine::Time::time() + rule->gameStartTime);  // half the game in setup
    Play();
    const std::vector<double> times = BasketTimes(12.0);
    // First pairs at play; each following pair after curve(progress) + [-0.1, 0.25].
    std::vector<double> pairStarts;
    for (size_t i = 0; i < times.size(); ++i) {
        // Groups baskets into pairs: the second comes at most 0.15 s after the first, plus a
        // frame, so a gap above 0.2 s means a new pair. Even near the end of this run the curve
        // asks for more than 1 s between pairs.
        if (pairStarts.empty() || times[i] - pairStarts.back() > 0.2) pairStarts.push_back(times[i]);
    }
    // Three starts give at least two gaps to measure.
    ASSERT_GE(pairStarts.size(), 3u);
    for (size_t i = 1; i < pairStarts.size(); ++i) {
        // The wait is read from the curve at the moment the previous pair appeared. At progress
        // 0.5 that is 2.5 s, so with the random part and 0.05 s of tolerance the gap may be from
        // 2.35 to 2.8 s.
        const double progress = (pairStarts[i - 1] - rule->gameStartTime) / 30.0;
        const double expected = 4.0 - 3.0 * progress;
        const double gap = pairStarts[i] - pairStarts[i - 1];
        EXPECT_GE(gap, expected - 0.1 - 0.05) << "pair " << i;
        EXPECT_LE(gap, expected + 0.25 + 0.05) << "pair " << i;
    }
    // A curve measured from the start of play would still ask for nearly 4 s here.
    EXPECT_LT(pairStarts[1] - pairStarts[0], 2.9) << "at play the curve is already half way down";

    core->state = GameState::Ending;
    RunSeconds(0.2);  // the later basket of a pair begun before
    // Ten seconds is longer than the longest wait on the curve, so a schedule still running would
    // show itself.
    EXPECT_TRUE(BasketTimes(10.0).empty()) << "no pair after Ending";
}

TEST_F(EggDropGameRuleTest, DevelopmentKeySpawnsAPairAtOnceAndEndsTheSchedule) {
    Build();
    Play();
    // Long enough for both baskets of the first pair, and well before the second pair, which is
    // due after 1.9 s at the earliest.
    RunSeconds(0.5);
    ASSERT_EQ(Baskets().size(), 2u);
    engine.PressKey(engine::KeyCode::P);
    engine.RunFrames(1, kFrame);
    EXPECT_EQ(Baskets().size(), 2u) << "the key does nothing where development keys are off";

    rule->debugKeyEnabled = true;
    engine.PressKey(engine::KeyCode::P);
    // About one second into play, still before the regular second pair, so the two added baskets
    // can only come from the key.
    RunSeconds(0.5);
    EXPECT_EQ(Baskets().size(), 4u);
    // With gaps of at most 2.25 s, a running schedule would have added several pairs in 8 s.
    EXPECT_TRUE(BasketTimes(8.0).empty()) << "the regular schedule does not resume";
}

TEST_F(EggDropGameRuleTest, EmptySpawnCurveStillWaitsBetweenPairs) {
    // A curve without keys supplies no usable wait, so the rule's own minimum delay has to keep
    // pairs apart.
    Build(Fizzmoor::Common::IntervalCurve{});
    Play();
    RunSeconds(2.0);
    // At most one pair at once and one more per kMinimumSpawnDelay within the two seconds, with
    // two baskets in each.
    EXPECT_LE(Baskets().size(), 2u * (2.0 / EggDropGameRule::kMinimumSpawnDelay + 1));
}

}  // namespace
}  // namespace Fizzmoor::EggDrop
