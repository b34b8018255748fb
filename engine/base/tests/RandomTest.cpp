#include "engine/base/Random.h"
#include "engine/base/SmoothDamp.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RandomTest, ValuesStayInRangeAndASeedRepeatsTheSequence) {
    Random::InitState(7);
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        int r = Random::Range(3, 6);
        ASSERT_GE(r, 3);
        ASSERT_LT(r, 6);
        first.push_back(r);
    }
    Random::InitState(7);
    for (int i = 0; i < 1000; ++i) {
        Random::Value();
        ASSERT_EQ(Random::Range(3, 6), first[i]);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(SmoothDampTest, ApproachesWithoutOvershootAndHonoursMaxSpeed) {
    float value = 0.0f;
    float velocity = 0.0f;
    for (int i = 0; i < 200; ++i) {
        value = SmoothDamp(value, 10.0f, velocity, 0.2f, 0.02f);
        ASSERT_LE(value, 10.0f);
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
    float capped = 0.0f;
    float v2 = 0.0f;
    capped = SmoothDamp(capped, 100.0f, v2, 0.2f, 0.1f, 1.0f);
    EXPECT_LE(capped, 0.1f + 1e-4f);
}

}  // namespace
}  // namespace engine

#include "engine/base/Guid.h"

#include <regex>
#include <set>

namespace engine {
namespace {

TEST(GuidTest, LowerCaseVersionFourAndUnique) {
    std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string guid = NewGuid();
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace engine
