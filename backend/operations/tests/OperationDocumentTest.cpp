/*
 * Pins the exact text of 25 GraphQL operation documents. A table pairs the shared instance of each
 * document with its kind, byte length and MD5, and a loop checks these against the document's own
 * answers and against a digest computed here with OpenSSL. Two further tests look at values
 * written into the text itself and at the identity of the shared instance and its buffer. Changing
 * one character of a document means changing its hash in the table, and its length too if that
 * moves.
 */
#include "backend/operations/generated/AdminGetGameSessionByLocalIdsQueryDocument.h"
#include "backend/operations/generated/AdminGetGameSessionBySessionIdsQueryDocument.h"
#include "backend/operations/generated/CreateFileMutationDocument.h"
#include "backend/operations/generated/CreateGameSessionMutationDocument.h"
#include "backend/operations/generated/DeleteGameSessionVideoMutationDocument.h"
#include "backend/operations/generated/GetBestGameSessionsQueryDocument.h"
#include "backend/operations/generated/GetEngagedUsersQueryDocument.h"
#include "backend/operations/generated/GetFailedToSetupRecordingsQueryDocument.h"
#include "backend/operations/generated/GetGameSessionByLocalIdQueryDocument.h"
#include "backend/operations/generated/GetLeastEngagedUsersQueryDocument.h"
#include "backend/operations/generated/GetRandomGameSessionsQueryDocument.h"
#include "backend/operations/generated/GetRecentJumpRopeSessionsQueryDocument.h"
#include "backend/operations/generated/GetSessionVideoUrlMutationDocument.h"
#include "backend/operations/generated/GetUserBestAndRecentSessionsQueryDocument.h"
#include "backend/operations/generated/GetUserBestLevelSessionQueryDocument.h"
#include "backend/operations/generated/GetUserBestScoreAndSessionsCountQueryDocument.h"
#include "backend/operations/generated/GetUserGameSessionsByGameIdsQueryDocument.h"
#include "backend/operations/generated/GetUserRandomSessionsMutationDocument.h"
#include "backend/operations/generated/GetUserRecordingStatsQueryDocument.h"
#include "backend/operations/generated/LogInAnonymouslyMutationDocument.h"
#include "backend/operations/generated/LogOutMutationDocument.h"
#include "backend/operations/generated/SaveJumpRopeUserInfoMutationDocument.h"
#include "backend/operations/generated/SaveSurveyMutationDocument.h"
#include "backend/operations/generated/SyncTokenTransactionsMutationDocument.h"
#include "backend/operations/generated/UpdateUserMutationDocument.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <string>

namespace Codegen {
namespace {

using platform::graphql::IDocument;
using platform::graphql::OperationKind;

// Returns the digest as 32 lowercase hex characters, two for each of the 16 bytes of an MD5. The
// case matters, because the result is compared as text with the hashes in the table.
std::string Md5Hex(std::span<const uint8_t> bytes) {
    // EVP_MAX_MD_SIZE is enough for the largest digest OpenSSL produces; an MD5 fills just the
    // first 16 bytes, and length receives that number.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // One call does the start, the update and the finish of the digest; the null at the end
    // selects the default implementation.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string text;
    // Runs to the reported length, not to the size of the buffer, since the bytes after the digest
    // are not set.
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte goes first: 0x1f gives 1 from the shift and 15 from the mask,
        // so the text reads 1f.
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// One expected document together with the object to check. The pointer reaches Kind, Body and Hash
// through the common interface, while the text is taken from the concrete class when the table is
// built.
struct DocumentRow {
    const char* operation;
    OperationKind kind;
    // Counted in bytes of the body, which is also the size that ToString must return.
    size_t bytes;
    // Used twice: against the hash the document stores and against the one computed from its body.
    const char* md5;
    // Not owned: it points at the shared instance, which must outlive the table.
    const IDocument* document;
    std::string text;
};

TEST(OperationDocumentTest, EveryDocumentHasItsTextLengthAndStoredHash) {
    // A new operation needs a row here, its include above and a higher count in the check after
    // the table.
    const DocumentRow rows[] = {
        {"AdminGetGameSessionByLocalIds", OperationKind::Query, 421, "1f789bc21d2b5cc50d7df33c87dc131e", &AdminGetGameSessionByLocalIdsQueryDocument::Instance(), AdminGetGameSessionByLocalIdsQueryDocument::Instance().ToString()},
        {"AdminGetGameSessionBySessionIds", OperationKind::Query, 418, "c6708be07350621b57a466150c13a41c", &AdminGetGameSessionBySessionIdsQueryDocument::Instance(), AdminGetGameSessionBySessionIdsQueryDocument::Instance().ToString()},
        {"CreateFile", OperationKind::Mutation, 124, "1384c40315c8de20bee05272287fee5c", &CreateFileMutationDocument::Instance(), CreateFileMutationDocument::Instance().ToString()},
        {"CreateGameSession", OperationKind::Mutation, 434, "5c62b8699b4dc21c4a2af92f73342768", &CreateGameSessionMutationDocument::Instance(), CreateGameSessionMutationDocument::Instance().ToString()},
        {"DeleteGameSessionVideo", OperationKind::Mutation, 444, "9f443c5db29995ecc4334f7c31fde110", &DeleteGameSessionVideoMutationDocument::Instance(), DeleteGameSessionVideoMutationDocument::Instance().ToString()},
        {"GetBestGameSessions", OperationKind::Query, 575, "73b54c7c417af21b730fdef7043f9c30", &GetBestGameSessionsQueryDocument::Instance(), GetBestGameSessionsQueryDocument::Instance().ToString()},
        {"GetEngagedUsers", OperationKind::Query, 231, "0c85342fc6f94bcedb7cf1803aea542f", &GetEngagedUsersQueryDocument::Instance(), GetEngagedUsersQueryDocument::Instance().ToString()},
        {"GetFailedToSetupRecordings", OperationKind::Query, 279, "75ce0fee017be01c6df7852cf4f6ba97", &GetFailedToSetupRecordingsQueryDocument::Instance(), GetFailedToSetupRecordingsQueryDocument::Instance().ToString()},
        {"GetGameSessionByLocalId", OperationKind::Query, 452, "a6acf53d9d9a8e5c029971765d479ffc", &GetGameSessionByLocalIdQueryDocument::Instance(), GetGameSessionByLocalIdQueryDocument::Instance().ToString()},
        {"GetLeastEngagedUsers", OperationKind::Query, 241, "8a61b875d46d4b7ae1a80aea49f2e687", &GetLeastEngagedUsersQueryDocument::Instance(), GetLeastEngagedUsersQueryDocument::Instance().ToString()},
        {"GetRandomGameSessions", OperationKind::Query, 286, "0b6eae436a0d0cb700d00fa8a614e91b", &GetRandomGameSessionsQueryDocument::Instance(), GetRandomGameSessionsQueryDocument::Instance().ToString()},
        {"GetRecentJumpRopeSessions", OperationKind::Query, 457, "5e9712e0a54359fc0d98f8fa8ff218de", &GetRecentJumpRopeSessionsQueryDocument::Instance(), GetRecentJumpRopeSessionsQueryDocument::Instance().ToString()},
        {"GetSessionVideoUrl", OperationKind::Mutation, 156, "0333bb4805139987cf766e8e70732541", &GetSessionVideoUrlMutationDocument::Instance(), GetSessionVideoUrlMutationDocument::Instance().ToString()},
        {"GetUserBestAndRecentSessions", OperationKind::Query, 837, "04eba6508a7cdb58dbad57f933ad9553", &GetUserBestAndRecentSessionsQueryDocument::Instance(), GetUserBestAndRecentSessionsQueryDocument::Instance().ToString()},
        {"GetUserBestLevelSession", OperationKind::Query, 699, "dc3863641a37a19a902374de1195f3b5", &GetUserBestLevelSessionQueryDocument::Instance(), GetUserBestLevelSessionQueryDocument::Instance().ToString()},
        {"GetUserBestScoreAndSessionsCount", OperationKind::Query, 632, "489c907082593d307fa7e6fd56e1bce3", &GetUserBestScoreAndSessionsCountQueryDocument::Instance(), GetUserBestScoreAndSessionsCountQueryDocument::Instance().ToString()},
        {"GetUserGameSessionsByGameIds", OperationKind::Query, 586, "5b0749360f95a72cea16c8bd94a397c9", &GetUserGameSessionsByGameIdsQueryDocument::Instance(), GetUserGameSessionsByGameIdsQueryDocument::Instance().ToString()},
        {"GetUserRandomSessions", OperationKind::Mutation, 162, "59be3c46d5ca381171fed84b886e503d", &GetUserRandomSessionsMutationDocument::Instance(), GetUserRandomSessionsMutationDocument::Instance().ToString()},
        {"GetUserRecordingStats", OperationKind::Query, 357, "82bbe7e3bb87434538c6a473de317431", &GetUserRecordingStatsQueryDocument::Instance(), GetUserRecordingStatsQueryDocument::Instance().ToString()},
        {"LogInAnonymously", OperationKind::Mutation, 208, "9b5182b533bade0b139853be8f8f5f6c", &LogInAnonymouslyMutationDocument::Instance(), LogInAnonymouslyMutationDocument::Instance().ToString()},
        {"LogOut", OperationKind::Mutation, 97, "77209adfa262b39ee376e0433c8e979f", &LogOutMutationDocument::Instance(), LogOutMutationDocument::Instance().ToString()},
        {"SaveJumpRopeUserInfo", OperationKind::Mutation, 256, "f815e8d14b60d0fc98333b4ef86dbe7c", &SaveJumpRopeUserInfoMutationDocument::Instance(), SaveJumpRopeUserInfoMutationDocument::Instance().ToString()},
        {"SaveSurvey", OperationKind::Mutation, 315, "e3bc1517cf88440ebd10125fdae520ea", &SaveSurveyMutationDocument::Instance(), SaveSurveyMutationDocument::Instance().ToString()},
        {"SyncTokenTransactions", OperationKind::Mutation, 359, "50d1f3b38617c19d69f96eb669462c36", &SyncTokenTransactionsMutationDocument::Instance(), SyncTokenTransactionsMutationDocument::Instance().ToString()},
        {"UpdateUser", OperationKind::Mutation, 175, "2614e68f8358f42c303e26fe244d29eb", &UpdateUserMutationDocument::Instance(), UpdateUserMutationDocument::Instance().ToString()},
    };
    // Guards against a row being dropped unnoticed. A wrong count ends the test before the loop
    // starts.
    ASSERT_EQ(std::size(rows), 25u);
    for (const auto& row : rows) {
        // Adds the operation name to failures inside the loop, since the expectations below do not
        // carry it themselves.
        SCOPED_TRACE(row.operation);
        EXPECT_EQ(row.document->Kind(), row.kind);
        // The length helps to read a failure: a wrong length points to added or lost characters,
        // while a right length with a wrong hash points to changed ones.
        EXPECT_EQ(row.document->Body().size(), row.bytes);
        EXPECT_EQ(row.document->Hash().Algorithm, "md5Hash");
        // Compares the stored value alone; whether it really belongs to the body is settled by the
        // next check.
        EXPECT_EQ(row.document->Hash().Value, row.md5);
        // The stored hash is the MD5 of the body, so the body is byte for byte the document.
        EXPECT_EQ(Md5Hex(row.document->Body()), row.md5);
        // ToString and Body are two ways to the same text, so they must agree in size here and in
        // content on the next check.
        EXPECT_EQ(row.text.size(), row.bytes);
        // The length is passed explicitly because the body is a span of bytes with no terminator
        // to stop at.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(row.document->Body().data()), row.bytes), row.text);
        // One line, no surrounding blanks: the text starts with its kind and ends at its last brace.
        EXPECT_EQ(row.text.find('\n'), std::string::npos);
        // Searching backwards from position 0 can match at the very start and nowhere else, so a
        // result of 0 means the text begins with the keyword. The space in the keyword keeps a
        // longer word from matching.
        EXPECT_EQ(row.text.rfind(row.kind == OperationKind::Query ? "query " : "mutation ", 0), 0u);
        EXPECT_EQ(row.text.back(), '}');
    }
}

TEST(OperationDocumentTest, QuotedValuesArePartOfTheText) {
    // The shortest document in the table, 97 bytes, is spelled out whole. The raw string keeps the
    // inner quotes as they are, without backslashes.
    EXPECT_EQ(LogOutMutationDocument::Instance().ToString(),
              R"(mutation LogOut { logOut(input: { clientMutationId: "logOut" }) { __typename clientMutationId } })");
    // The game is fixed in the document, so requests of this query carry userId and since but no
    // gameId.
    EXPECT_NE(GetRecentJumpRopeSessionsQueryDocument::Instance().ToString().find(R"(gameId: { equalTo: "moxiBand" })"),
              std::string::npos);
    // The new value is part of the text as well, which is why this mutation takes nothing but an
    // object id.
    EXPECT_NE(DeleteGameSessionVideoMutationDocument::Instance().ToString().find("fields: { hasVideo: false }"),
              std::string::npos);
}

TEST(OperationDocumentTest, TheInstanceIsSharedAndItsBodyIsStable) {
    const auto& a = GetUserBestScoreAndSessionsCountQueryDocument::Instance();
    const auto& b = GetUserBestScoreAndSessionsCountQueryDocument::Instance();
    // Addresses are compared, not contents: a second instance with equal text would fail.
    EXPECT_EQ(&a, &b);
    // Body must hand out the same buffer on repeated calls rather than build a new copy, so a span
    // taken earlier still refers to the current bytes.
    EXPECT_EQ(a.Body().data(), b.Body().data());
}

}  // namespace
}  // namespace Codegen
