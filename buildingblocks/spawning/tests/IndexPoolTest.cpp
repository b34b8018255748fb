/*
 * Checks how IndexPool draws and takes back indices and how IntervalCurve interpolates, using
 * small fixed inputs. The draw tests compare sets, ranges or sorted copies, so they hold for
 * whatever order the generator produces. The seeding test resets the engine's shared generator.
 */
#include "buildingblocks/spawning/IndexPool.h"
#include "buildingblocks/spawning/IntervalCurve.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace Fizzmoor::Common {
namespace {

TEST(IndexPoolTest, DrawingWithoutReplacementEmptiesThePoolOnceEach) {
    IndexPool pool(4);
    EXPECT_EQ(pool.ToString(), "0, 1, 2, 3");
    std::set<int> drawn;
    for (int i = 0; i < 4; ++i) drawn.insert(pool.GetRandom(false));
    EXPECT_EQ(drawn, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(pool.GetRandom(false), -1);
    // Drawing with replacement needs something to draw from as well, so an empty pool gives -1 in
    // both modes.
    EXPECT_EQ(pool.GetRandom(true), -1);
    EXPECT_EQ(pool.ToString(), "");
}

TEST(IndexPoolTest, DrawingWithReplacementKeepsEveryIndex) {
    IndexPool pool(3);
    for (int i = 0; i < 20; ++i) {
        const int index = pool.GetRandom(true);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 3);
    }
    std::vector<int> sorted = pool.pool;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
}

TEST(IndexPoolTest, ReturnAppendsOnlyWhatIsMissing) {
    IndexPool pool(2);
    const int first = pool.GetRandom(false);
    pool.Return(first);
    pool.Return(first);
    // By now both indices are back, so 0 is a duplicate whichever index was drawn first.
    pool.Return(0);
    EXPECT_EQ(pool.pool.size(), 2u);
    IndexPool empty(0);
    EXPECT_EQ(empty.GetRandom(false), -1);
}

TEST(IndexPoolTest, TheDrawsRepeatWhenTheEngineGeneratorIsSeeded) {
    const auto draws = [](uint32_t seed) {
        engine::Random::InitState(seed);
        IndexPool pool(16);
        std::vector<int> order;
        // The -1 of the emptied pool ends the loop, so order holds a full permutation of the 16
        // indices.
        for (int index = pool.GetRandom(false); index >= 0; index = pool.GetRandom(false)) order.push_back(index);
        return order;
    };
    const std::vector<int> first = draws(5);
    EXPECT_EQ(draws(5), first);
    EXPECT_NE(draws(6), first);
}

TEST(IntervalCurveTest, InterpolatesBetweenKeysAndHoldsBeyondThem) {
    IntervalCurve curve{{{0.0f, 4.0f}, {0.5f, 2.0f}, {1.0f, 1.0f}}};
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 4.0f);
    // Halfway from 0 to 0.5 the value is halfway from 4 to 2, which is 3.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), 3.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.75f), 1.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 1.0f);
    EXPECT_FLOAT_EQ(curve.MinimumValue(), 1.0f);
    EXPECT_FLOAT_EQ(IntervalCurve{}.Evaluate(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(IntervalCurve::Constant(2.0f).Evaluate(0.9f), 2.0f);
}

}  // namespace
}  // namespace Fizzmoor::Common
