/*
 * Pins down the edge behaviour of the utility helpers: rounding, bucket limits, permutations,
 * sequences, random values and smoothing. Most helpers are plain functions checked by input and
 * result. The averages and the damper keep state between calls, so their tests depend on the order
 * of the samples. Random results are tested by seed, by range or by form, not by exact value.
 */
#include "engine/base/Random.h"
#include "foundation/util/DictionaryExtension.h"
#include "foundation/util/EnumerableExtension.h"
#include "foundation/util/FloatExtensions.h"
#include "foundation/util/IntExtensions.h"
#include "foundation/util/ListExtension.h"
#include "foundation/util/MathUtils.h"
#include "foundation/util/MovingAverage.h"
#include "foundation/util/RandomUtils.h"
#include "foundation/util/ValueSmoothDamper.h"
#include "foundation/util/VectorMovingAverage.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numeric>
#include <string>

namespace {

TEST(UtilitiesTest, RoundToMultipleRoundsHalvesAwayFromZero) {
    struct Case {
        float value;
        int multiple;
        int expected;
    };
    // The value is divided by the multiple, rounded and multiplied back: 24 / 16 = 1.5 rounds to 2
    // and gives 32, while 17 / 16 = 1.06 gives 16. The pair 2.5 and -2.5 shows that halves move
    // away from zero on both sides.
    const Case cases[] = {{2.5f, 1, 3}, {-2.5f, 1, -3}, {17.0f, 16, 16}, {24.0f, 16, 32}, {7.4f, 5, 5}, {0.0f, 3, 0}};
    for (const Case& c : cases) EXPECT_EQ(Utils::MathUtils::RoundToMultiple(c.value, c.multiple), c.expected) << c.value;
}

TEST(UtilitiesTest, DurationBucketsIncludeTheirUpperBound) {
    struct Case {
        float seconds;
        const char* label;
    };
    // A limit belongs to the lower bucket: 60 is still "10s - 1min" and 1200 still "15 - 20min",
    // while 1200.1 falls into the open last one.
    const Case cases[] = {{0, "less than 10 seconds"}, {10, "less than 10 seconds"}, {10.5f, "10s - 1min"},
                          {60, "10s - 1min"},          {180, "1 - 3min"},             {300, "3 - 5min"},
                          {600.5f, "10 - 15min"},      {1200, "15 - 20min"},          {1200.1f, ">= 20min"}};
    for (const Case& c : cases) EXPECT_EQ(Extensions::FloatExtensions::AsDurationString(c.seconds), c.label) << c.seconds;
}

TEST(UtilitiesTest, PermutationsNeverRepeatAnElement) {
    // Three elements taken two at a time give 3 * 2 = 6 ordered results, led by those that start
    // with the first element.
    auto pairs = Utils::MathUtils::GetPermutations(std::vector<char>{'a', 'b', 'c'}, 2);
    ASSERT_EQ(pairs.size(), 6u);
    EXPECT_EQ(pairs[0], (std::vector<char>{'a', 'b'}));
    EXPECT_EQ(pairs[1], (std::vector<char>{'a', 'c'}));
    // Elements are told apart by value, not by position, so the second 'a' counts as used already
    // and no pair can be completed.
    EXPECT_EQ(Utils::MathUtils::GetPermutations(std::vector<char>{'a', 'a'}, 2).size(), 0u) << "duplicates are equal";
    EXPECT_EQ(Utils::MathUtils::GetPermutations(std::vector<int>{1, 2, 3}, 3).size(), 6u);
}

TEST(UtilitiesTest, SequenceHelpers) {
    // One element has no neighbour, so the result is empty and the function is not needed.
    EXPECT_TRUE(Extensions::EnumerableExtension::Pairwise(std::vector<int>{1}, std::plus<>()).empty());
    EXPECT_EQ(Extensions::EnumerableExtension::Pairwise(std::vector<int>{1, 2, 4}, [](int a, int b) { return b - a; }),
              (std::vector<int>{1, 2}));
    auto present = std::make_shared<int>(1);
    std::vector<std::shared_ptr<int>> mixed = {nullptr, present, nullptr};
    EXPECT_EQ(Extensions::EnumerableExtension::WhereNotNull(mixed).size(), 1u);
    auto indexed = Extensions::EnumerableExtension::WithIndex(std::vector<std::string>{"x", "y"});
    EXPECT_EQ(indexed[1].first, 1u);
    EXPECT_EQ(indexed[1].second, "y");
    // The built-in % would give -1 here; Mod keeps the result within 0 to 4, as wrapping an index
    // needs.
    EXPECT_EQ(Extensions::IntExtensions::Mod(-1, 5), 4);
    EXPECT_EQ(Extensions::IntExtensions::Mod(7, 5), 2);
    std::map<int, int> a{{1, 2}}, b{{1, 2}}, c{{1, 3}};
    EXPECT_TRUE(Extensions::DictionaryExtension::ContentEquals(a, b));
    EXPECT_FALSE(Extensions::DictionaryExtension::ContentEquals(a, c));
}

TEST(UtilitiesTest, SeededShuffleIsRepeatableAndKeepsTheElements) {
    std::vector<int> one(20), two(20);
    std::iota(one.begin(), one.end(), 0);
    std::iota(two.begin(), two.end(), 0);
    Extensions::ListExtension::Shuffle(one, 42);
    Extensions::ListExtension::Shuffle(two, 42);
    EXPECT_EQ(one, two);
    // Sorting a copy and comparing it with 0 to 19 shows that nothing was lost or doubled by the
    // shuffle.
    std::vector<int> sorted = one;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
    std::vector<int> empty;
    Extensions::ListExtension::Shuffle(empty);
}

TEST(UtilitiesTest, RandomIdentifiersUseTheAlphabet) {
    engine::Random::InitState(3);
    std::string id = Utils::RandomUtils::NewParseLocalId(10);
    // The prefix "local_" has 6 characters and the argument asks for 10 more, hence 16.
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(id.rfind("local_", 0), 0u);
    // The cast is needed because std::isalnum is undefined for negative char values.
    for (char ch : id.substr(6)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << ch;
    for (int i = 0; i < 100; ++i) {
        // Mean 0.5 and delta 2 span -1.5 to 2.5; with the last argument true, results below zero
        // are not allowed.
        float v = Utils::RandomUtils::UniformMeanDelta(0.5f, 2.0f, true);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 2.5f);
        int sign = Utils::RandomUtils::RandomSign();
        EXPECT_TRUE(sign == 1 || sign == -1);
    }
}

TEST(UtilitiesTest, MovingAveragesKeepTheirWindow) {
    Utils::MovingAverage average(3);
    for (double sample : {1.0, 2.0, 3.0, 4.0}) average.Add(sample);
    // The window holds three samples, so 1 has dropped out: (2 + 3 + 4) / 3 = 3. All four together
    // would give 2.5.
    EXPECT_DOUBLE_EQ(average.value, 3.0);
    Utils::VectorMovingAverage vectors(2);
    vectors.Add({1, 0, 0});
    vectors.Add({3, 2, 0});
    vectors.Add({5, 4, 2});
    // The last two vectors count: x is (3 + 5) / 2 = 4 and z is (0 + 2) / 2 = 1.
    EXPECT_FLOAT_EQ(vectors.value.x, 4.0f);
    EXPECT_FLOAT_EQ(vectors.value.z, 1.0f);
}

TEST(UtilitiesTest, SmoothDamperStartsAtTheTargetThenFollowsIt) {
    Utils::ValueSmoothDamper damper;
    EXPECT_FALSE(damper.UpdateIfNeeded().has_value());
    // The first update has no earlier value to move from and takes the target at once. The second
    // one covers part of the way from 5 to 10.
    EXPECT_FLOAT_EQ(damper.Update(5.0f, 0.1f), 5.0f);
    float next = damper.Update(10.0f, 0.1f);
    EXPECT_GT(next, 5.0f);
    EXPECT_LT(next, 10.0f);
    damper.Reset();
    EXPECT_FALSE(damper.value.has_value());
}

}  // namespace
