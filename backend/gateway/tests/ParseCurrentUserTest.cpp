/*
 * Checks a user record on its way between memory, JSON text and the input of a user update. The
 * stored form is compared as exact text, so member order and number format count as part of the
 * contract. Reading is held to be lenient about missing or extra members but strict about wrong
 * types, and a clone must share no rating record with its source.
 */
#include "backend/gateway/ParseCurrentUser.h"

#include <gtest/gtest.h>

TEST(ParseCurrentUserTest, StoredFormHasMembersInOrderWithoutToken) {
    // 400 and 450.5 are exact as floats, so their text form carries no rounding digits.
    ParseCurrentUser user("r:secret", "u1", "anon", EloRatingRecord{400.0f, 450.5f, 3});
    user.audioChatForGlimmerbat = true;
    // Members without a value are written as null, not left out.
    EXPECT_EQ(user.ToStoredJson(),
              "{\"userId\":\"u1\",\"username\":\"anon\",\"eloRatingRecordForGlimmerbat\":{\"rating\":400.0,"
              "\"maximumRating\":450.5,\"numberOfPlayedGames\":3},\"screenNameForGlimmerbat\":null,"
              "\"audioChatForGlimmerbat\":true,\"contactEmail\":null}");
}

TEST(ParseCurrentUserTest, ReadsOldRecordsWithTokenAndIgnoresUnknownMembers) {
    auto user = ParseCurrentUser::FromJson(nlohmann::json::parse(
        R"({"sessionToken":"r:old","userId":"u2","extra":1,"eloRatingRecordForGlimmerbat":null})"));
    EXPECT_EQ(user->sessionToken, "r:old");
    EXPECT_EQ(user->userId, "u2");
    // Absent and null read alike: username is missing from the text, while the rating record is
    // given as null.
    EXPECT_FALSE(user->username);
    EXPECT_FALSE(user->eloRatingRecordForGlimmerbat);
}

TEST(ParseCurrentUserTest, RefusesMalformedRecords) {
    // These texts are all valid JSON, so parsing passes and the refusal has to come from FromJson:
    // two are not objects, two hold a member of the wrong type.
    for (const char* text : {"[]", "\"text\"", R"({"userId":5})", R"({"eloRatingRecordForGlimmerbat":"x"})"}) {
        EXPECT_ANY_THROW(ParseCurrentUser::FromJson(nlohmann::json::parse(text))) << text;
    }
}

TEST(ParseCurrentUserTest, CloneIsDeepAndKeepsTheToken) {
    ParseCurrentUser user("r:t", "u3", "n", EloRatingRecord{1.0f, 2.0f, 3});
    user.contactEmail = "a@b.c";
    auto copy = user.Clone();
    EXPECT_EQ(copy->sessionToken, "r:t");
    EXPECT_EQ(copy->ToJson(true), user.ToJson(true));
    copy->eloRatingRecordForGlimmerbat->rating = 9.0f;
    EXPECT_EQ(user.eloRatingRecordForGlimmerbat->rating, 1.0f);
}

TEST(ParseCurrentUserTest, UpdateInputSetsOnlyPresentFields) {
    ParseCurrentUser bare(std::nullopt, "u", "name", std::nullopt);
    // A screen name of spaces alone counts as none and stays out of the input.
    bare.screenNameForGlimmerbat = "   ";
    auto input = bare.ToUpdateUserFieldsInput();
    EXPECT_TRUE(input->IsUsernameSet());
    EXPECT_FALSE(input->IsScreenNameForGlimmerbatSet());
    EXPECT_FALSE(input->IsEloRatingRecordForGlimmerbatSet());
    EXPECT_FALSE(input->IsAudioChatForGlimmerbatSet());
    EXPECT_FALSE(input->IsContactEmailSet());

    ParseCurrentUser full(std::nullopt, "u", std::nullopt, EloRatingRecord{400.0f, 400.0f, 0});
    full.screenNameForGlimmerbat = "Hopper";
    full.audioChatForGlimmerbat = false;
    full.contactEmail = "x@y.z";
    auto all = full.ToUpdateUserFieldsInput();
    EXPECT_TRUE(all->IsUsernameSet());
    // Username is set even without a value, so it goes out as an explicit null, unlike the other
    // fields, which are left unset.
    EXPECT_FALSE(all->Username());
    EXPECT_EQ(all->ScreenNameForGlimmerbat(), "Hopper");
    // False is a value of its own and must not be taken for an absent flag.
    EXPECT_EQ(all->AudioChatForGlimmerbat(), false);
    EXPECT_EQ(all->ContactEmail(), "x@y.z");
    ASSERT_TRUE(all->EloRatingRecordForGlimmerbat());
    EXPECT_EQ(all->EloRatingRecordForGlimmerbat()->dump(), R"({"rating":400.0,"maximumRating":400.0,"numberOfPlayedGames":0})");
}
