/*
 * Exercises the input objects by themselves, without formatters. A setter stores the value and
 * raises a flag that the field was assigned, while equality and hashing look at the values alone,
 * so two equal objects can still format to different JSON.
 */
#include "backend/operations/generated/ACLInput.h"
#include "backend/operations/generated/CreateGameSessionFieldsInput.h"
#include "backend/operations/generated/JumpRopeGameInfoPointerInput.h"
#include "backend/operations/generated/PublicACLInput.h"
#include "backend/operations/generated/UpdateUserFieldsInput.h"
#include "backend/operations/generated/UserACLInput.h"
#include "backend/operations/generated/UserPointerInput.h"

#include <gtest/gtest.h>

namespace Codegen {
namespace {

using platform::graphql::DateTimeOffset;
using platform::graphql::Json;

TEST(InputObjectTest, AssignmentStoresTheValueAndSetsTheFlag) {
    CreateGameSessionFieldsInput input;
    EXPECT_FALSE(input.IsScoreSet());
    EXPECT_FALSE(input.Score().has_value());
    // The flag means that a setter ran, not that a value is there.
    input.SetScore(std::nullopt);
    EXPECT_TRUE(input.IsScoreSet());
    input.SetScore(3.0);
    input.SetScore(4.0);
    EXPECT_TRUE(input.IsScoreSet());
    EXPECT_EQ(input.Score(), 4.0);
    PublicACLInput everyone;
    everyone.SetRead(false);
    const State::IPublicACLInputInfo& info = everyone;
    EXPECT_TRUE(info.IsReadSet());
    EXPECT_FALSE(info.IsWriteSet());
}

TEST(InputObjectTest, NewInputsHashToTheSeed) {
    EXPECT_EQ(UpdateUserFieldsInput().GetHashCode(), 5);
    EXPECT_EQ(UserPointerInput().GetHashCode(), 5);
    EXPECT_EQ(JumpRopeGameInfoPointerInput().GetHashCode(), 5);
    EXPECT_EQ(ACLInput().GetHashCode(), 5);
    EXPECT_EQ(PublicACLInput().GetHashCode(), 5);
    PublicACLInput both;
    both.SetRead(true);
    both.SetWrite(true);
    // Each true field adds 397 by XOR, so two of them cancel and the result equals the hash of an
    // empty input. Equal hashes therefore do not prove equal objects.
    EXPECT_EQ(both.GetHashCode(), 5);  // 5 ^ 397 ^ 397
    PublicACLInput readOnly;
    readOnly.SetRead(true);
    // With one true field nothing cancels: 5 ^ 397 is 392.
    EXPECT_EQ(readOnly.GetHashCode(), 5 ^ 397);
}

TEST(InputObjectTest, EqualityIgnoresFlagsAndComparesValues) {
    UpdateUserFieldsInput assigned;
    assigned.SetEmail(std::nullopt);
    EXPECT_TRUE(assigned == UpdateUserFieldsInput());
    EXPECT_EQ(assigned.GetHashCode(), UpdateUserFieldsInput().GetHashCode());

    CreateGameSessionFieldsInput utc, east;
    utc.SetStartAt(DateTimeOffset::FromParts(2021, 1, 1, 8, 0, 0, 0, 0));
    // 10:00 at +120 minutes is 08:00 UTC, the same instant as the other value, so both equality
    // and hash ignore the offset.
    east.SetStartAt(DateTimeOffset::FromParts(2021, 1, 1, 10, 0, 0, 0, 120));
    EXPECT_TRUE(utc == east);
    EXPECT_EQ(utc.GetHashCode(), east.GetHashCode());

    CreateGameSessionFieldsInput zero;
    // Zero is a value and differs from having none.
    zero.SetScore(0.0);
    EXPECT_FALSE(zero == CreateGameSessionFieldsInput());

    UpdateUserFieldsInput a, b;
    a.SetAuthData(std::make_shared<const Json>(Json::object()));
    b.SetAuthData(std::make_shared<const Json>(Json::object()));
    EXPECT_FALSE(a == b);  // documents compare by identity
    // Now both inputs hold the same pointer, which is what makes them equal.
    b.SetAuthData(a.AuthData());
    EXPECT_TRUE(a == b);
}

TEST(InputObjectTest, ListsCompareInOrderButHashAlike) {
    auto u1 = std::make_shared<UserACLInput>();
    u1->SetUserId("a");
    auto u2 = std::make_shared<UserACLInput>();
    u2->SetUserId("b");
    using Users = std::vector<std::shared_ptr<UserACLInput>>;
    ACLInput ab, ab2, ba, none, empty;
    ab.SetUsers(std::make_shared<const Users>(Users{u1, u2}));
    // The first element is a copy of u1 at another address, so list elements are compared by
    // value, unlike JSON documents.
    ab2.SetUsers(std::make_shared<const Users>(Users{std::make_shared<UserACLInput>(*u1), u2}));
    ba.SetUsers(std::make_shared<const Users>(Users{u2, u1}));
    empty.SetUsers(std::make_shared<const Users>());
    EXPECT_TRUE(ab == ab2);
    EXPECT_FALSE(ab == ba);
    // The hash does not depend on element order, though equality does; lists that differ just in
    // order collide.
    EXPECT_EQ(ab.GetHashCode(), ba.GetHashCode());
    // A list that was not given differs from a list with no elements.
    EXPECT_FALSE(none == empty);
    EXPECT_FALSE(ab.Equals(nullptr));
    EXPECT_TRUE(ab.Equals(&ab));
}

}  // namespace
}  // namespace Codegen
