/*
 * Pins down how JSON text is parsed, how JsonReader reads typed values from it and how a GraphQL
 * error list becomes ClientErrors. The exception type tells the kinds of failure apart:
 * InvalidOperationException for a value of the wrong kind, FormatException for text or numbers
 * that cannot be accepted, and KeyNotFoundException for a property that is not there. The tests
 * share no state and can run in any order.
 */
#include "platform/graphql/Json.h"

#include "platform/graphql/Exceptions.h"
#include "platform/graphql/JsonErrorParser.h"

#include <gtest/gtest.h>

namespace platform::graphql {
namespace {

TEST(JsonReaderTest, MissingAndNullPropertiesAreAbsent) {
    Json object = ParseJson(R"({"a":null,"b":1})");
    EXPECT_EQ(JsonReader::GetOptionalProperty(object, "a"), nullptr);
    EXPECT_EQ(JsonReader::GetOptionalProperty(object, "missing"), nullptr);
    ASSERT_NE(JsonReader::GetOptionalProperty(object, "b"), nullptr);
    // A required property only has to exist, so null is returned as a value here, while the
    // optional lookup above treats null like a missing key.
    EXPECT_TRUE(JsonReader::GetRequiredProperty(object, "a").is_null());
    EXPECT_THROW(JsonReader::GetRequiredProperty(object, "missing"), KeyNotFoundException);
}

TEST(JsonReaderTest, WrongKindsRaiseInvalidOperation) {
    EXPECT_THROW(JsonReader::GetOptionalProperty(Json::array(), "a"), InvalidOperationException);
    EXPECT_THROW(JsonReader::GetRequiredProperty(Json("text"), "a"), InvalidOperationException);
    EXPECT_THROW(JsonReader::ReadString(Json(1)), InvalidOperationException);
    EXPECT_THROW(JsonReader::ReadDouble(Json("1")), InvalidOperationException);
    // Kinds are not converted into each other: 0 is not false, and true in the next line is not 1.
    EXPECT_THROW(JsonReader::ReadBoolean(Json(0)), InvalidOperationException);
    EXPECT_THROW(JsonReader::ReadInt32(Json(true)), InvalidOperationException);
}

TEST(JsonReaderTest, Int32RefusesFractionsAndOverflow) {
    EXPECT_EQ(JsonReader::ReadInt32(ParseJson("-2147483648")), INT32_MIN);
    // A number written with a fraction is accepted when its value is whole, so 3.0 reads as 3 and
    // 2.5 is refused.
    EXPECT_EQ(JsonReader::ReadInt32(ParseJson("3.0")), 3);
    EXPECT_THROW(JsonReader::ReadInt32(ParseJson("2.5")), FormatException);
    // One more than the largest 32-bit integer, 2147483647.
    EXPECT_THROW(JsonReader::ReadInt32(ParseJson("2147483648")), FormatException);
    // Converting a double this large to int32_t is undefined in C++, so the range has to be
    // checked before the conversion.
    EXPECT_THROW(JsonReader::ReadInt32(ParseJson("1e300")), FormatException);
    EXPECT_DOUBLE_EQ(JsonReader::ReadDouble(ParseJson("3")), 3.0);
}

TEST(JsonReaderTest, RawTextIsCompactAndKeepsMemberOrder) {
    // Only the spaces between tokens go. "z" stays ahead of "a", which an object sorted by key
    // would swap.
    EXPECT_EQ(JsonReader::RawText(ParseJson(R"({ "z" : 1, "a" : [ true, null ] })")), R"({"z":1,"a":[true,null]})");
    EXPECT_THROW(ParseJson("{\"a\":"), FormatException);
}

TEST(JsonReaderTest, ParsingRefusesNestingBeyondTheLimit) {
    // Builds arrays inside each other, so nested(2) is [[]] and depth is the exact nesting level.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW(ParseJson(nested(MaxJsonDepth)));
    EXPECT_THROW(ParseJson(nested(MaxJsonDepth + 1)), FormatException);
    // Text this deep must end in an exception as well, not in an exhausted stack.
    EXPECT_THROW(ParseJson(nested(100000)), FormatException);
}

TEST(JsonErrorParserTest, ReadsMessagesPathsAndExtensions) {
    ClientErrors errors = JsonErrorParser::ParseErrors(ParseJson(
        R"([{"message":"first","path":["best",0],"locations":[{"line":1,"column":2}],"extensions":{"code":"E1"}},{"message":"second"}])"));
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].Message, "first");
    EXPECT_EQ(errors[0].Code, "E1");
    EXPECT_EQ(JsonReader::RawText(*errors[0].Path), R"(["best",0])");
    EXPECT_TRUE(errors[0].Locations.has_value());
    EXPECT_EQ(errors[1].Message, "second");
    EXPECT_FALSE(errors[1].Path.has_value());
    // The list itself must be an array, and each entry needs a "message"; path, locations and
    // extensions may be left out, as the second error above shows.
    EXPECT_THROW(JsonErrorParser::ParseErrors(ParseJson(R"({"message":"x"})")), InvalidOperationException);
    EXPECT_THROW(JsonErrorParser::ParseErrors(ParseJson(R"([{"text":"x"}])")), KeyNotFoundException);
}

}  // namespace
}  // namespace platform::graphql
