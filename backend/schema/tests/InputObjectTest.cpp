/*
 * Checks which members of an input reach the DynamicObject returned by GetInputObject, in what
 * order and with which stored types. Required and plain members appear even on a new input, other
 * members once they hold a value, and the order follows the declaration and not the setter calls.
 * The tests set members, build the object, then read it back through As and IsNull. Nested inputs
 * and lists are passed on by pointer, so the object shares them with the input.
 */
#include "backend/schema/Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BackendSchema {
namespace {

// The cast demands exactly the stored type and throws std::bad_any_cast otherwise, so each use
// also checks the type: a float member read as int would fail. A missing key throws
// std::out_of_range from At.
template <class T>
T As(const DynamicObject& object, const std::string& key) {
    return std::any_cast<T>(object.At(key));
}

// Null means the key is present with an empty value. A missing key throws instead of counting as
// null.
bool IsNull(const DynamicObject& object, const std::string& key) { return !object.At(key).has_value(); }

// A new input's dynamic object: its keys in order, and which of them are null.
struct NewInputCase {
    // Printed with a failed expectation to tell which input class it concerns.
    const char* name;
    // Deferred, so the input is created and converted inside the loop and not while the table is
    // being filled.
    std::function<DynamicObject()> build;
    std::vector<std::string> keys;
    // A subset of keys. Keys left out of it must hold a value, as plain members do even when that
    // value is zero.
    std::vector<std::string> nullKeys;
};

// Wraps the creation of a default T and its conversion in one callable type, which lets unrelated
// input classes share a table.
template <class T>
std::function<DynamicObject()> Fresh() {
    return [] { return T().GetInputObject(); };
}

TEST(InputObjectTest, NewInputsYieldRequiredAndPlainMembersOnly) {
    // For CreateJumpRopeGameInfoFieldsInput, jumpCount and calorie are plain and so present with a
    // value, characterId0 is required and so present but null, and the unset characterId1 is left
    // out. The order belongs to each class: transactionType precedes change in
    // CreateTokenTransactionFieldsInput and follows it in SyncTokenTransactionsInputTransactions.
    const std::vector<NewInputCase> cases = {
        {"PublicAclInput", Fresh<Types::PublicAclInput>(), {"read", "write"}, {}},
        {"UserAclInput", Fresh<Types::UserAclInput>(), {"userId", "read", "write"}, {"userId"}},
        {"AclInput", Fresh<Types::AclInput>(), {}, {}},
        {"CreateGameSessionFieldsInput", Fresh<Types::CreateGameSessionFieldsInput>(),
         {"localId", "gameId", "createdBy"}, {"localId", "gameId", "createdBy"}},
        {"UpdateGameSessionFieldsInput", Fresh<Types::UpdateGameSessionFieldsInput>(), {}, {}},
        {"ReadOptionsInput", Fresh<Types::ReadOptionsInput>(), {}, {}},
        {"CreateJumpRopeGameInfoFieldsInput", Fresh<Types::CreateJumpRopeGameInfoFieldsInput>(),
         {"jumpCount", "calorie", "characterId0"}, {"characterId0"}},
        {"CreateUserFieldsInput", Fresh<Types::CreateUserFieldsInput>(), {"username", "password"},
         {"username", "password"}},
        {"UpdateUserFieldsInput", Fresh<Types::UpdateUserFieldsInput>(), {}, {}},
        {"CreateTokenTransactionFieldsInput", Fresh<Types::CreateTokenTransactionFieldsInput>(),
         {"localId", "userId", "transactionType", "change", "isSyncedToClient"},
         {"localId", "userId", "transactionType"}},
        {"UpdateTokenTransactionFieldsInput", Fresh<Types::UpdateTokenTransactionFieldsInput>(), {}, {}},
        {"DeleteGameSessionInput", Fresh<Types::DeleteGameSessionInput>(), {"id"}, {"id"}},
        {"UpdateGameSessionInput", Fresh<Types::UpdateGameSessionInput>(), {"id"}, {"id"}},
        {"GameSessionWhereInput", Fresh<Types::GameSessionWhereInput>(), {}, {}},
        {"UserRelationWhereInput", Fresh<Types::UserRelationWhereInput>(), {}, {}},
        {"NumberWhereInput", Fresh<Types::NumberWhereInput>(), {}, {}},
        {"StringWhereInput", Fresh<Types::StringWhereInput>(), {}, {}},
        {"KeyValueInput", Fresh<Types::KeyValueInput>(), {"key", "value"}, {"key", "value"}},
        {"SelectInput", Fresh<Types::SelectInput>(), {"query", "key"}, {"query", "key"}},
        {"CenterSphereInput", Fresh<Types::CenterSphereInput>(), {"center", "distance"}, {"center"}},
        {"GeoPointInput", Fresh<Types::GeoPointInput>(), {"latitude", "longitude"}, {}},
        {"LogInInput", Fresh<Types::LogInInput>(), {"username", "password"}, {"username", "password"}},
        {"LogOutInput", Fresh<Types::LogOutInput>(), {}, {}},
        {"SignUpInput", Fresh<Types::SignUpInput>(), {}, {}},
        {"ConfirmResetPasswordInput", Fresh<Types::ConfirmResetPasswordInput>(), {"username", "password", "token"},
         {"username", "password", "token"}},
        {"CallCloudCodeInput", Fresh<Types::CallCloudCodeInput>(), {"functionName"}, {}},
        {"SyncTokenTransactionsInputTransactions", Fresh<Types::SyncTokenTransactionsInputTransactions>(),
         {"localId", "userId", "change", "transactionType", "createdAt", "isSyncedToClient"},
         {"localId", "userId", "transactionType", "createdAt"}},
        {"SchemaFieldsInput", Fresh<Types::SchemaFieldsInput>(), {}, {}},
        {"PointerFieldInput", Fresh<Types::PointerFieldInput>(), {"name", "targetClassName"},
         {"name", "targetClassName"}},
        {"CreateFileInput", Fresh<Types::CreateFileInput>(), {"upload"}, {"upload"}},
    };
    for (const auto& c : cases) {
        DynamicObject object = c.build();
        // A mismatch is recorded without stopping, so an expected key that is missing then makes
        // IsNull throw and ends the whole test.
        EXPECT_EQ(object.Keys(), c.keys) << c.name;
        for (const auto& key : c.keys) {
            bool expectNull = std::find(c.nullKeys.begin(), c.nullKeys.end(), key) != c.nullKeys.end();
            EXPECT_EQ(IsNull(object, key), expectNull) << c.name << "." << key;
        }
    }
}

// A plain member has no absent state, so an untouched one is sent as false, zero or the enumerator
// with value 0.
TEST(InputObjectTest, PlainMembersAreEmittedWithTheirZeroValues) {
    auto acl = Types::PublicAclInput().GetInputObject();
    EXPECT_FALSE(As<bool>(acl, "read"));
    EXPECT_FALSE(As<bool>(acl, "write"));
    auto jump = Types::CreateJumpRopeGameInfoFieldsInput().GetInputObject();
    EXPECT_EQ(As<float>(jump, "jumpCount"), 0.0f);
    EXPECT_EQ(As<float>(jump, "calorie"), 0.0f);
    auto transaction = Types::SyncTokenTransactionsInputTransactions().GetInputObject();
    EXPECT_EQ(As<int32_t>(transaction, "change"), 0);
    EXPECT_FALSE(As<bool>(transaction, "isSyncedToClient"));
    auto sphere = Types::CenterSphereInput().GetInputObject();
    EXPECT_EQ(As<float>(sphere, "distance"), 0.0f);
    auto call = Types::CallCloudCodeInput().GetInputObject();
    // GetEngagedUsers is what an unset functionName yields, so a caller who forgets to set it gets
    // a valid-looking call and no null.
    EXPECT_EQ(As<Types::CloudCodeFunction>(call, "functionName"), Types::CloudCodeFunction::GetEngagedUsers);
}

TEST(InputObjectTest, PresentOptionalMembersFollowInDeclarationOrder) {
    Types::CreateJumpRopeGameInfoFieldsInput jump;
    jump.characterId1("cat");
    // characterId0 was never set, yet it stays in the list because it is required; characterId1
    // appears because it now has a value.
    EXPECT_EQ(jump.GetInputObject().Keys(),
              (std::vector<std::string>{"jumpCount", "calorie", "characterId0", "characterId1"}));
    EXPECT_EQ(As<std::string>(jump.GetInputObject(), "characterId1"), "cat");

    Types::CallCloudCodeInput call;
    call.clientMutationId("m1");
    // Params is itself a shared std::any. The object wraps that pointer in another std::any, so
    // As<Untyped> removes just the outer layer.
    auto params = std::make_shared<std::any>(std::string("{\"localId\":\"a\"}"));
    call.params(params);
    call.functionName(Types::CloudCodeFunction::GetSessionVideoUrl);
    auto object = call.GetInputObject();
    // The setters ran in the order clientMutationId, params, functionName; the keys still come out
    // as declared.
    EXPECT_EQ(object.Keys(), (std::vector<std::string>{"functionName", "params", "clientMutationId"}));
    EXPECT_EQ(As<Untyped>(object, "params").get(), params.get());
    EXPECT_EQ(As<Types::CloudCodeFunction>(object, "functionName"), Types::CloudCodeFunction::GetSessionVideoUrl);

    Types::LogInWithInput login;
    login.clientMutationId("c");
    // The required authData keeps its place in front as null while the optional member after it is
    // set.
    EXPECT_EQ(login.GetInputObject().Keys(), (std::vector<std::string>{"authData", "clientMutationId"}));
    EXPECT_TRUE(IsNull(login.GetInputObject(), "authData"));

    Types::GameSessionPointerInput pointer;
    pointer.link("abc");
    EXPECT_EQ(pointer.GetInputObject().Keys(), (std::vector<std::string>{"link"}));
    pointer.createAndLink(std::make_shared<Types::CreateGameSessionFieldsInput>());
    EXPECT_EQ(pointer.GetInputObject().Keys(), (std::vector<std::string>{"link", "createAndLink"}));

    Types::ReadOptionsInput read;
    read.subqueryReadPreference(Types::ReadPreference::NEAREST);
    auto readObject = read.GetInputObject();
    EXPECT_EQ(readObject.Keys(), (std::vector<std::string>{"subqueryReadPreference"}));
    // The optional is unwrapped on the way in, so the stored type is the enumeration itself and
    // not std::optional of it.
    EXPECT_EQ(As<Types::ReadPreference>(readObject, "subqueryReadPreference"), Types::ReadPreference::NEAREST);
}

// Presence depends on whether a value is held, not on whether it looks empty. Dropping 0, an empty
// text or an empty list would change the meaning of a query condition.
TEST(InputObjectTest, ZeroEmptyTextAndEmptyListCountAsPresent) {
    Types::NumberWhereInput number;
    number.equalTo(0.0f);
    auto numberObject = number.GetInputObject();
    EXPECT_EQ(numberObject.Keys(), (std::vector<std::string>{"equalTo"}));
    EXPECT_EQ(As<float>(numberObject, "equalTo"), 0.0f);

    Types::StringWhereInput text;
    text.equalTo(std::string());
    EXPECT_EQ(As<std::string>(text.GetInputObject(), "equalTo"), "");

    Types::IdWhereInput ids;
    // The pointer is non-null although the list has no elements, and the pointer is what decides.
    ids.in(std::make_shared<std::vector<std::string>>());
    EXPECT_EQ(ids.GetInputObject().Keys(), (std::vector<std::string>{"in"}));

    // Unsetting makes the member absent again.
    number.equalTo(std::nullopt);
    EXPECT_TRUE(number.GetInputObject().Empty());
}

TEST(InputObjectTest, NestedInputsAndListsAreEmittedAsTheSameInstances) {
    Types::CreateGameSessionInput create;
    auto fields = std::make_shared<Types::CreateGameSessionFieldsInput>();
    create.fields(fields);
    auto object = create.GetInputObject();
    EXPECT_EQ(object.Keys(), (std::vector<std::string>{"fields"}));
    // The nested input is stored as its own shared type. It is not converted into a DynamicObject
    // of its own, so whoever consumes the object has to do that.
    EXPECT_EQ(As<std::shared_ptr<Types::CreateGameSessionFieldsInput>>(object, "fields").get(), fields.get());

    Types::NumberWhereInput number;
    // Elements may be absent too. The null in front must survive, since the list is handed over
    // whole and its elements are not filtered.
    auto values = std::make_shared<std::vector<std::optional<float>>>(
        std::vector<std::optional<float>>{std::nullopt, 3.0f});
    number.in(values);
    auto numberObject = number.GetInputObject();
    auto emitted = As<std::shared_ptr<std::vector<std::optional<float>>>>(numberObject, "in");
    EXPECT_EQ(emitted.get(), values.get());
    EXPECT_FALSE((*emitted)[0].has_value());

    Types::GameSessionWhereInput where;
    // The where type nests lists of itself. Both inner conditions are empty, yet they stay in the
    // list, as emptiness is not examined below the top level.
    auto either = std::make_shared<std::vector<std::shared_ptr<Types::GameSessionWhereInput>>>(
        std::vector<std::shared_ptr<Types::GameSessionWhereInput>>{std::make_shared<Types::GameSessionWhereInput>(),
                                                                   std::make_shared<Types::GameSessionWhereInput>()});
    where.OR(either);
    auto whereObject = where.GetInputObject();
    EXPECT_EQ(whereObject.Keys(), (std::vector<std::string>{"OR"}));
    EXPECT_EQ(As<std::shared_ptr<std::vector<std::shared_ptr<Types::GameSessionWhereInput>>>>(whereObject, "OR").get(),
              either.get());
}

// The result is a snapshot of which members were set: first stays empty after the setter runs, and
// a second call is needed to see the new value.
TEST(InputObjectTest, EachCallReturnsANewObject) {
    Types::LogOutInput logout;
    auto first = logout.GetInputObject();
    logout.clientMutationId("logOut");
    EXPECT_TRUE(first.Empty());
    EXPECT_EQ(As<std::string>(logout.GetInputObject(), "clientMutationId"), "logOut");
}

}  // namespace
}  // namespace BackendSchema
