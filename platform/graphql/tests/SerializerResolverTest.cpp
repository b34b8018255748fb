/*
 * Checks how SerializerResolver finds serializers by type name, hands out their parsers and
 * formatters, and reports a name or kind it cannot serve. The tests put their own serializers in
 * front of the standard ones, because the first one of a name wins. Input formatters get a second
 * step: the resolver calls Initialize on them, so that they can look up the formatters of their
 * fields. The last test passes values as std::any and checks both the JSON they become and the
 * refusal of a wrong type.
 */
#include "platform/graphql/SerializerResolver.h"

#include "platform/graphql/DateTimeOffset.h"
#include "platform/graphql/IInputObjectFormatter.h"
#include "platform/graphql/StandardSerializers.h"

#include <gtest/gtest.h>

namespace platform::graphql {
namespace {

class RecordingFormatter : public IInputObjectFormatter {
public:
    std::string TypeName() const override { return "ThingInput"; }
    // The test lists this formatter ahead of the standard serializers, so "String" can be found
    // here only if all names are registered before any formatter is initialised.
    void Initialize(const ISerializerResolver& resolver) override { string = resolver.GetInputValueFormatter("String"); }
    // Ignores its argument; the fixed text shows that the result came through the formatter
    // fetched in Initialize.
    Json Format(const std::any&) const override { return string->Format(std::string("formatted")); }
    std::shared_ptr<IInputValueFormatter> string;
};

// Takes the first list by value and appends to that copy. The order matters, as entries of a take
// precedence over entries of b with the same name.
std::vector<std::shared_ptr<ISerializer>> Concat(std::vector<std::shared_ptr<ISerializer>> a,
                                                 const std::vector<std::shared_ptr<ISerializer>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(SerializerResolverTest, TheFirstSerializerOfANameWins) {
    auto callers = CreateTextSerializer("String");
    SerializerResolver resolver(Concat({callers}, CreateStandardSerializers()));
    // Compares pointers, so it must be the caller's own object and not an equal one.
    EXPECT_EQ(resolver.Find("String"), callers);
    EXPECT_NE(resolver.Find("ID"), nullptr);
    EXPECT_EQ(resolver.Find("Object"), nullptr);
}

TEST(SerializerResolverTest, MissingNamesAndKindsRaiseTheNamedArgumentError) {
    SerializerResolver resolver(CreateStandardSerializers());
    try {
        resolver.GetInputValueFormatter("Object");
        // Reached only when nothing was thrown, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "No serializer for type `Object` found.");
    }
    // "Int" parses 32-bit integers, so asking it for a text parser is the same missing serializer.
    EXPECT_THROW((resolver.GetLeafValueParser<std::string, std::string>("Int")), ArgumentException);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((resolver.GetLeafValueParser<int32_t, int32_t>("Int")->Parse(7)), 7);
}

TEST(SerializerResolverTest, InputFormattersAreInitialisedWithTheResolver) {
    auto formatter = std::make_shared<RecordingFormatter>();
    SerializerResolver resolver(Concat({formatter}, CreateStandardSerializers()));
    // The constructor alone must have initialised the formatter. The test stops here if it did
    // not, since Format dereferences this pointer.
    ASSERT_NE(formatter->string, nullptr);
    EXPECT_EQ(resolver.GetInputValueFormatter("ThingInput")->Format({}), Json("formatted"));
}

TEST(SerializerResolverTest, ScalarsFormatTheirOwnTypeAndRefuseOthers) {
    SerializerResolver resolver(Concat({CreateJsonDocumentSerializer("Object")}, CreateStandardSerializers()));
    EXPECT_EQ(resolver.GetInputValueFormatter("Int")->Format(int32_t(5)), Json(5));
    EXPECT_EQ(resolver.GetInputValueFormatter("Float")->Format(2.5), Json(2.5));
    EXPECT_EQ(resolver.GetInputValueFormatter("Boolean")->Format(false), Json(false));
    // The last argument is the offset in minutes: 540 is nine hours, printed as +09:00. The clock
    // time stays 09:00 and is not shifted to UTC.
    EXPECT_EQ(resolver.GetInputValueFormatter("DateTime")->Format(DateTimeOffset::FromParts(2021, 1, 1, 9, 0, 0, 0, 540)),
              Json("2021-01-01T09:00:00.000+09:00"));
    auto document = std::make_shared<const Json>(ParseJson(R"({"anonymous":{"id":"u"}})"));
    EXPECT_EQ(resolver.GetInputValueFormatter("Object")->Format(JsonDocument(document)), *document);
    // An empty std::any stands for null and is not treated as a wrong type.
    EXPECT_TRUE(resolver.GetInputValueFormatter("String")->Format({}).is_null());
    try {
        resolver.GetInputValueFormatter("String")->Format(int32_t(1));
        FAIL();
    } catch (const ArgumentException& e) {
        // The message is just the name of the refused argument.
        EXPECT_STREQ(e.what(), "runtimeValue");
    }
}

}  // namespace
}  // namespace platform::graphql
