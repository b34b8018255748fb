/*
 * Pins down the world-space rectangle that belongs to each player, and the list of players offered
 * in a dropdown. Each table row gives an agent and margins, and the returned corners are compared
 * one coordinate at a time. Environment and the raw value 5 must be refused with an exception
 * rather than given a default area.
 */
#include "gameruntime/definitions/PlayerExtensions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Fizzmoor::Common {
namespace {

TEST(PlayerWorldSpaceLimitsTest, EachPlayersHalfInsetByTheMargins) {
    struct Case {
        Agent agent;
        glm::vec2 margins;
        glm::vec2 min;
        glm::vec2 max;
    };
    // Margins are added to the minimum and taken from the maximum: with (1, 0.5), player one's x
    // runs from -9.6 + 1 = -8.6 to 0 - 1 = -1, and y from 0.5 to 10.8 - 0.5 = 10.3.
    const Case cases[] = {
        {Agent::PlayerOne, {0.0f, 0.0f}, {-9.6f, 0.0f}, {0.0f, 10.8f}},
        {Agent::PlayerTwo, {0.0f, 0.0f}, {0.0f, 0.0f}, {9.6f, 10.8f}},
        {Agent::PlayerOne, {1.0f, 0.5f}, {-8.6f, 0.5f}, {-1.0f, 10.3f}},
        {Agent::PlayerTwo, {1.0f, 0.5f}, {1.0f, 0.5f}, {8.6f, 10.3f}},
        {Agent::PlayerTwo, {-0.5f, -1.0f}, {-0.5f, -1.0f}, {10.1f, 11.8f}},  // negative margins widen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "agent " << static_cast<int>(c.agent) << " margins (" << c.margins.x << ", "
                                          << c.margins.y << ")");
        auto [min, max] = PlayerExtensions::WorldSpaceLimits(c.agent, c.margins);
        EXPECT_FLOAT_EQ(min.x, c.min.x);
        EXPECT_FLOAT_EQ(min.y, c.min.y);
        EXPECT_FLOAT_EQ(max.x, c.max.x);
        EXPECT_FLOAT_EQ(max.y, c.max.y);
    }
    EXPECT_THROW(PlayerExtensions::WorldSpaceLimits(Agent::Environment, {}), std::invalid_argument);
    EXPECT_THROW(PlayerExtensions::WorldSpaceLimits(static_cast<Agent>(5), {}), std::invalid_argument);
}

TEST(PlayerWorldSpaceLimitsTest, DropdownOffersBothPlayersInOrder) {
    EXPECT_EQ(PlayerExtensions::GetPlayerAgentDropdownOptions(),
              (std::vector<std::pair<std::string, Agent>>{{"Player One", Agent::PlayerOne}, {"Player Two", Agent::PlayerTwo}}));
}

}  // namespace
}  // namespace Fizzmoor::Common
