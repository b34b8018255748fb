/*
 * Checks the entity-id serializer in both directions: the kinds it accepts, the exception type of
 * each refusal, and the exact text it writes. The factory has no state, so each test simply makes
 * its own.
 */
#include "backend/state/GQLClientEntityIdFactory.h"

#include "platform/graphql/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace Codegen::State {
namespace {

using platform::graphql::EntityId;
using platform::graphql::Json;
using platform::graphql::ParseJson;

TEST(GQLClientEntityIdFactoryTest, ParsesTheFourKindsByTypeNameAndId) {
    GQLClientEntityIdFactory factory;
    for (const char* kind : {"GameSession", "User", "Survey", "JumpRopeGameInfo"}) {
        // The extra "objectId" must not affect the id; only the type name and "id" are read.
        EntityId id = factory.Parse(Json{{"__typename", kind}, {"id", "R2FtZ"}, {"objectId", "ignored"}});
        EXPECT_EQ(id.Name(), kind);
        EXPECT_EQ(id.Value(), Json("R2FtZ"));
    }
}

TEST(GQLClientEntityIdFactoryTest, RefusalsKeepTheirKinds) {
    GQLClientEntityIdFactory factory;
    auto parse = [&](const char* text) { factory.Parse(ParseJson(text)); };
    EXPECT_THROW(parse(R"({"__typename":"Viewer","id":"a"})"), platform::graphql::NotSupportedException);
    EXPECT_THROW(parse(R"({"__typename":"user","id":"a"})"), platform::graphql::NotSupportedException);  // ordinal
    // A null type name is present, so it counts as an unknown type and not as a missing key.
    EXPECT_THROW(parse(R"({"__typename":null,"id":"a"})"), platform::graphql::NotSupportedException);
    EXPECT_THROW(parse(R"({"id":"a"})"), platform::graphql::KeyNotFoundException);
    // The type name is accepted first; the lookup of "id" inside the helper then fails.
    EXPECT_THROW(parse(R"({"__typename":"User"})"), platform::graphql::KeyNotFoundException);
    EXPECT_THROW(parse(R"({"__typename":"User","id":null})"), platform::graphql::ArgumentNullException);
    // The id is not converted: a number is refused, not turned into "5".
    EXPECT_THROW(parse(R"({"__typename":"User","id":5})"), platform::graphql::InvalidOperationException);
    // A root that is a list fails at the first property lookup, before any type name is known.
    EXPECT_THROW(parse(R"(["User"])"), platform::graphql::InvalidOperationException);
}

TEST(GQLClientEntityIdFactoryTest, FormatsCompactJson) {
    GQLClientEntityIdFactory factory;
    EXPECT_EQ(factory.Format(EntityId("GameSession", Json("abc"))), R"({"__typename":"GameSession","id":"abc"})");
    // The quote inside the id must come out escaped, or the written text would not be valid JSON.
    EXPECT_EQ(factory.Format(EntityId("User", Json("a\"b"))), R"({"__typename":"User","id":"a\"b"})");
    EXPECT_THROW(factory.Format(EntityId("Viewer", Json("abc"))), platform::graphql::NotSupportedException);
    // The kind is accepted first, so this reaches the check on the value.
    EXPECT_THROW(factory.Format(EntityId("User", Json(5))), platform::graphql::InvalidCastException);
}

}  // namespace
}  // namespace Codegen::State
