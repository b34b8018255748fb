/*
 * Builds input objects through their setters, turns them into JSON with formatters looked up by
 * type name, and compares the raw text, so member order and number spelling count as much as the
 * values. A first table holds inputs that format, a second holds inputs that must be refused, told
 * apart by exception class and parameter name. The last tests cover absent inputs, which become a
 * JSON null, and a resolver that cannot be built because a formatter needs a name nobody
 * registered.
 */
#include "ClientParts.h"
#include "backend/operations/generated/ACLInput.h"
#include "backend/operations/generated/CreateGameSessionFieldsInput.h"
#include "backend/operations/generated/CreateUserFieldsInput.h"
#include "backend/operations/generated/PublicACLInput.h"
#include "backend/operations/generated/RoleACLInput.h"
#include "backend/operations/generated/UpdateUserFieldsInput.h"
#include "backend/operations/generated/UserACLInput.h"
#include "backend/operations/generated/UserPointerInput.h"

#include <gtest/gtest.h>

#include <functional>

namespace Codegen {
namespace {

using platform::graphql::DateTimeOffset;
using platform::graphql::Json;

struct Formatting {
    std::shared_ptr<platform::graphql::SerializerResolver> resolver = testing::MakeResolver();

    // The formatter is chosen from the static type of the pointer, not from the object behind it,
    // so the lookup works the same for a null pointer.
    template <class TInput>
    std::string Format(const std::shared_ptr<TInput>& input) {
        return platform::graphql::JsonReader::RawText(resolver->GetInputValueFormatter(TypeOf(input))->Format(input));
    }
    // Declared without a general definition: calling Format with an input type that has no
    // specialisation below compiles but does not link.
    template <class TInput>
    static std::string TypeOf(const std::shared_ptr<TInput>&);
};
// The resolver looks formatters up by this string, so it must equal the registered type name
// exactly.
template <> std::string Formatting::TypeOf(const std::shared_ptr<CreateGameSessionFieldsInput>&) { return "CreateGameSessionFieldsInput"; }
template <> std::string Formatting::TypeOf(const std::shared_ptr<UpdateUserFieldsInput>&) { return "UpdateUserFieldsInput"; }
template <> std::string Formatting::TypeOf(const std::shared_ptr<ACLInput>&) { return "ACLInput"; }
template <> std::string Formatting::TypeOf(const std::shared_ptr<UserPointerInput>&) { return "UserPointerInput"; }

// The callback builds and formats in one step, because the rows use different input classes and
// share just the resulting text.
struct FormatRow {
    const char* name;
    std::function<std::string(Formatting&)> format;
    const char* json;
};

TEST(InputFormatterTest, OnlyAssignedFieldsAreWrittenInDeclaredOrder) {
    const FormatRow rows[] = {
        {"nothing assigned", [](Formatting& f) { return f.Format(std::make_shared<CreateGameSessionFieldsInput>()); }, "{}"},
        {"single-score save, assigned out of order",
         [](Formatting& f) {
             // The setters run with createdBy first and score last, yet the expected text starts
             // with localId and ends with hasVideo. The order therefore comes from the formatter,
             // not from the calls.
             auto pointer = std::make_shared<UserPointerInput>();
             pointer->SetLink("user1");
             auto input = std::make_shared<CreateGameSessionFieldsInput>();
             input->SetCreatedBy(pointer);
             input->SetGameId("RezOzovida");
             input->SetLocalId("local_abc");
             input->SetStartAt(DateTimeOffset::FromParts(2021, 1, 1, 0, 0, 0, 0, 0));
             // The last argument is the offset in minutes: 120 becomes +02:00, and the clock time
             // stays 02:00:05.250 instead of being moved to UTC. The zero offset of startAt is
             // written as Z.
             input->SetEndAt(DateTimeOffset::FromParts(2021, 1, 1, 2, 0, 5, 250, 120));
             input->SetHasVideo(true);
             input->SetScore(12.5);
             return f.Format(input);
         },
         R"({"localId":"local_abc","gameId":"RezOzovida","startAt":"2021-01-01T00:00:00.000Z","endAt":"2021-01-01T02:00:05.250+02:00","score":12.5,"createdBy":{"link":"user1"},"hasVideo":true})"},
        {"optional fields assigned no value are null",
         [](Formatting& f) {
             auto input = std::make_shared<CreateGameSessionFieldsInput>();
             // Assigning no value still marks the field as assigned, so it is written as null; a
             // field left alone would be missing from the text.
             input->SetScore(std::nullopt);
             input->SetLevelPath(std::nullopt);
             input->SetCreatedBy(nullptr);
             return f.Format(input);
         },
         R"({"score":null,"createdBy":null,"levelPath":null})"},
        {"username assigned no value",
         [](Formatting& f) {
             auto input = std::make_shared<UpdateUserFieldsInput>();
             input->SetUsername(std::nullopt);
             // The rating is a double, and the raw text must keep its fraction as 1200.0 rather
             // than shorten it to 1200.
             input->SetEloRatingRecordForGlimmerbat(std::make_shared<const Json>(Json{{"rating", 1200.0}}));
             input->SetAudioChatForGlimmerbat(false);
             return f.Format(input);
         },
         R"({"username":null,"eloRatingRecordForGlimmerbat":{"rating":1200.0},"audioChatForGlimmerbat":false})"},
        {"pointer with both members, link first",
         [](Formatting& f) {
             auto input = std::make_shared<UserPointerInput>();
             // A nested input with nothing assigned is still a value, so it appears as {} and is
             // not dropped.
             input->SetCreateAndLink(std::make_shared<CreateUserFieldsInput>());
             input->SetLink("u");
             return f.Format(input);
         },
         R"({"link":"u","createAndLink":{}})"},
        {"ACL lists: empty, absent and nested",
         [](Formatting& f) {
             auto acl = std::make_shared<ACLInput>();
             // An empty list and a null list are kept apart: users gives [] while roles, assigned
             // nullptr, gives null.
             acl->SetUsers(std::make_shared<const std::vector<std::shared_ptr<UserACLInput>>>());
             acl->SetRoles(nullptr);
             auto everyone = std::make_shared<PublicACLInput>();
             // False counts as assigned and is written, while write was not touched and stays out.
             everyone->SetRead(false);
             acl->SetPublic(everyone);
             return f.Format(acl);
         },
         R"({"users":[],"roles":null,"public":{"read":false}})"},
        {"the same nested input under two fields is written twice",
         [](Formatting& f) {
             auto everyone = std::make_shared<PublicACLInput>();
             everyone->SetWrite(true);
             auto role = std::make_shared<RoleACLInput>();
             role->SetRoleName("admin");
             role->SetRead(true);
             auto acl = std::make_shared<ACLInput>();
             // Both elements point at one RoleACLInput. It is written in full at each position,
             // with no merging of repeated pointers.
             acl->SetRoles(std::make_shared<const std::vector<std::shared_ptr<RoleACLInput>>>(std::vector{role, role}));
             acl->SetPublic(everyone);
             return f.Format(acl);
         },
         R"({"roles":[{"roleName":"admin","read":true},{"roleName":"admin","read":true}],"public":{"write":true}})"},
    };
    for (const auto& row : rows) {
        Formatting f;
        EXPECT_EQ(row.format(f), row.json) << row.name;
    }
}

TEST(InputFormatterTest, RefusalsNameTheirRule) {
    struct Row {
        const char* name;
        std::function<void(Formatting&)> format;
        const char* paramName;  // nullptr: an ArgumentException "runtimeValue"
    } rows[] = {
        {"required text assigned no value",
         [](Formatting& f) {
             auto input = std::make_shared<CreateGameSessionFieldsInput>();
             // The setter accepts the missing value; the refusal comes when the formatter meets an
             // assigned field that may not be null. Left unassigned, the field would just be
             // omitted.
             input->SetLocalId(std::nullopt);
             f.Format(input);
         },
         "input"},
        {"required text nested deeper",
         [](Formatting& f) {
             auto user = std::make_shared<UserACLInput>();
             user->SetRead(true);
             // The failure comes from the formatter of the list element and carries the same name,
             // input, so the message does not tell how deep the bad field lies.
             user->SetUserId(std::nullopt);
             auto acl = std::make_shared<ACLInput>();
             acl->SetUsers(std::make_shared<const std::vector<std::shared_ptr<UserACLInput>>>(std::vector{user}));
             f.Format(acl);
         },
         "input"},
        {"absent list element",
         [](Formatting& f) {
             auto acl = std::make_shared<ACLInput>();
             // The list itself may be null, but its elements may not; the _elm suffix tells this
             // case from a null field.
             acl->SetUsers(std::make_shared<const std::vector<std::shared_ptr<UserACLInput>>>(
                 std::vector<std::shared_ptr<UserACLInput>>{nullptr}));
             f.Format(acl);
         },
         "input_elm"},
        {"an input of another class, though with fields of the same names",
         [](Formatting& f) {
             // Format would pick the formatter matching the argument, so the mismatch has to be
             // made by asking the resolver directly. The class is what counts, not the field
             // names.
             f.resolver->GetInputValueFormatter("UpdateUserFieldsInput")->Format(std::make_shared<CreateUserFieldsInput>());
         },
         nullptr},
        {"a plain value", [](Formatting& f) { f.resolver->GetInputValueFormatter("ACLInput")->Format(std::string("x")); }, nullptr},
    };
    for (const auto& row : rows) {
        Formatting f;
        try {
            row.format(f);
            // A non-fatal failure, so the remaining rows still run.
            ADD_FAILURE() << row.name << ": no error";
        } catch (const platform::graphql::ArgumentNullException& e) {
            // A row expecting the other exception has a null paramName; the text "not null" then
            // stands in, which makes the comparison fail instead of reading a null pointer.
            EXPECT_EQ(e.ParamName().value_or("none"), row.paramName ? row.paramName : "not null") << row.name;
        } catch (const platform::graphql::ArgumentException& e) {
            EXPECT_EQ(row.paramName, nullptr) << row.name;
            EXPECT_STREQ(e.what(), "runtimeValue") << row.name;
        }
    }
}

TEST(InputFormatterTest, UnassignedRequiredFieldsAreLeftOutAndAbsentInputsGiveNull) {
    Formatting f;
    auto input = std::make_shared<CreateGameSessionFieldsInput>();
    input->SetGameId("g");
    EXPECT_EQ(f.Format(input), R"({"gameId":"g"})");
    // No object at all and a typed null pointer both give a JSON null without throwing, unlike a
    // null element inside a list.
    EXPECT_TRUE(f.resolver->GetInputValueFormatter("CreateGameSessionFieldsInput")->Format({}).is_null());
    EXPECT_TRUE(f.resolver->GetInputValueFormatter("CreateGameSessionFieldsInput")
                    ->Format(std::shared_ptr<CreateGameSessionFieldsInput>())
                    .is_null());
}

TEST(InputFormatterTest, AFormatterResolvingAMissingNameFailsAtInitialisation) {
    // PublicACLInputInputValueFormatter is registered alone, so the serializer it asks for cannot
    // be found. The throw must come from the resolver's constructor, before anything is formatted.
    std::vector<std::shared_ptr<platform::graphql::ISerializer>> serializers{
        std::make_shared<PublicACLInputInputValueFormatter>()};
    EXPECT_THROW(platform::graphql::SerializerResolver{serializers}, platform::graphql::ArgumentException);
}

}  // namespace
}  // namespace Codegen
