/*
 * Builds GraphQL reply bodies as JSON text, keyed by operation name. TileSession and RowSession
 * each write one session node, Connection wraps a node in a list with a single edge, and
 * SampleReplies sets the pieces under the top-level data key. The parts are joined as plain
 * strings with no escaping, so ids and nodes passed in must already be valid at the place where
 * they land. Tests compare against these literals, so changing a value here means changing the
 * expectations too.
 */
#pragma once

#include <map>
#include <string>

namespace Codegen::testing {

// A well-formed reply for each operation, as the backend writes them.
inline std::string TileSession(const std::string& id, const std::string& userId = "VXNlcjp1MQ") {
    // The id is used twice: "R10" gives objectId "o-R10" and id "R10". The userId fills only the
    // creator's id, while the creator's objectId stays u1. The start is written with a +02:00
    // offset and the end with Z, so a reader has to handle both forms; in UTC they are 08:00 and
    // 08:05.
    return R"({"__typename":"GameSession","objectId":"o-)" + id + R"(","localId":"local_1","createdBy":{"__typename":"User","objectId":"u1","id":")" +
           userId + R"("},"gameId":"RezOzovida","startAt":"2021-01-01T10:00:00.000+02:00","endAt":"2021-01-01T08:05:00.000Z","score":3,)" +
           R"("battleLeftScore":null,"battleRightScore":null,"hasVideo":true,"levelPath":"l/1","duration":12.5,"endCause":"win","fruits":2,"stars":3,"id":")" +
           id + R"("})";
}

inline std::string RowSession(const std::string& id) {
    // Takes the opposite cases to the tile node: null times, battle scores that are set and
    // differ, and no video. Level path, end cause, fruits and stars are left out altogether rather
    // than sent as null.
    return R"({"__typename":"GameSession","objectId":"o-)" + id + R"(","localId":"local_2","createdBy":{"__typename":"User","objectId":"u2","id":"VXNlcjp1Mg"},)" +
           R"("gameId":"g","startAt":null,"endAt":null,"score":10,"battleLeftScore":4,"battleRightScore":6,"hasVideo":false,"duration":30,"id":")" + id + R"("})";
}

inline std::string Connection(const std::string& node) {
    // The node must be a complete JSON object. The closing "}]}" ends the edge, the edges array
    // and the connection, in that order.
    return R"({"__typename":"GameSessionConnection","edges":[{"__typename":"GameSessionEdge","node":)" + node + "}]}";
}

// The map is built afresh on each call and returned by value, so a caller that wants to keep an
// entry has to copy it, or keep the map. Looking up an unlisted name with at throws
// std::out_of_range.
inline std::map<std::string, std::string> SampleReplies() {
    const std::string engaged = R"([{"__typename":"UserRecordingStats","userId":"u","gameId":null,"numberOfRecordings":3,"numberOfRecordedDays":2}])";
    // The raw literal keeps the backslashes, so the JSON parser sees escaped quotes and reads
    // result as one string that itself holds JSON. The text already includes the braces of the
    // data object, so entries using it add one closing brace, not two.
    const std::string cloud = R"({"callCloudCode":{"__typename":"CallCloudCodePayload","result":"{\"downloadUrl\":\"https://x\"}"}})";
    // The closing braces after a joined piece must match what the entry opened: "}}" ends data and
    // the root, and "}}}" also ends a payload object, as around the session in CreateGameSession.
    // Top-level keys such as best and recent stand where other replies have gameSessions.
    // GetUserBestAndRecentSessions gives the same R8 session under both keys. Operation names must
    // be unique, since std::map keeps one entry per key and a repeated one would be dropped
    // without an error.
    return {
        {"AdminGetGameSessionByLocalIds", R"({"data":{"gameSessions":)" + Connection(RowSession("R2")) + "}}"},
        {"AdminGetGameSessionBySessionIds", R"({"data":{"gameSessions":)" + Connection(RowSession("R3")) + "}}"},
        {"CreateGameSession", R"({"data":{"createGameSession":{"__typename":"CreateGameSessionPayload","gameSession":)" + TileSession("R4") + "}}}"},
        {"SaveSurvey", R"({"data":{"createSurvey":{"__typename":"CreateSurveyPayload","survey":{"__typename":"Survey","objectId":"s","surveyId":"sv","answers":{"q":1},"gameId":null,"id":"U3"}}}})"},
        {"DeleteGameSessionVideo", R"({"data":{"updateGameSession":{"__typename":"UpdateGameSessionPayload","gameSession":)" + TileSession("R5") + "}}}"},
        {"GetBestGameSessions", R"({"data":{"best":)" + Connection(RowSession("R6")) + "}}"},
        {"GetEngagedUsers", R"({"data":{"getEngagedUsers":)" + engaged + "}}"},
        {"GetFailedToSetupRecordings", R"({"data":{"getFailedToSetupRecordings":[{"__typename":"SetupRecordingData","userId":"u","localId":"l","gameId":"g","gameName":"G","startAt":1600000000,"duration":2.5,"endCause":"crash","appVersion":"1.0","downloadUrl":"https://d"}]}})"},
        {"GetGameSessionByLocalId", R"({"data":{"gameSessions":)" + Connection(TileSession("R7")) + "}}"},
        {"GetLeastEngagedUsers", R"({"data":{"getLeastEngagedUsers":)" + engaged + "}}"},
        {"GetRandomGameSessions", R"({"data":{"getRandomGameSessions":[{"__typename":"GameSessionData","objectId":"o","gameId":"g","localId":"l","createdBy":"u","startAt":1,"endAt":2,"score":3,"battleLeftScore":0,"battleRightScore":0,"duration":4}]}})"},
        {"GetUserBestAndRecentSessions", R"({"data":{"best":)" + Connection(TileSession("R8")) + R"(,"recent":)" + Connection(TileSession("R8")) + "}}"},
        {"GetUserBestLevelSession", R"({"data":{"best":)" + Connection(TileSession("R1")) + "}}"},
        {"GetUserBestScoreAndSessionsCount", R"({"data":{"best":)" + Connection(R"({"__typename":"GameSession","score":42,"id":"R9"})") +
                                                 R"(,"sessions":{"__typename":"GameSessionConnection","count":5},"visibleSessions":{"__typename":"GameSessionConnection","count":2}}})"},
        {"GetUserGameSessionsByGameIds", R"({"data":{"userGameSessions":)" + Connection(TileSession("R10")) + "}}"},
        {"GetRecentJumpRopeSessions", R"({"data":{"recent":)" +
                                          Connection(R"({"__typename":"GameSession","startAt":"2021-01-02T00:00:00.000Z","endAt":null,"jumpRopeInfo":{"__typename":"JumpRopeGameInfo","characterId0":"c0","characterId1":null,"jumpCount":100,"calorie":7.5,"id":"J1"},"id":"R1"})") +
                                          "}}"},
        {"GetUserRecordingStats", R"({"data":{"getUserRecordingStats":[{"__typename":"UserRecordingStats","userId":"u","gameId":"g","userCreatedAt":1600000000,"numberOfRecordings":3,"numberOfRecordedDays":2}]}})"},
        {"LogInAnonymously", R"({"data":{"logInWith":{"__typename":"LogInWithPayload","viewer":{"__typename":"Viewer","user":{"__typename":"User","objectId":"u1","username":"anon","createdAt":"2021-01-01T00:00:00.000Z","id":"VXNlcjp1MQ"},"sessionToken":"r:token"}}}})"},
        {"LogOut", R"({"data":{"logOut":{"__typename":"LogOutPayload","clientMutationId":"logOut"}}})"},
        {"SaveJumpRopeUserInfo", R"({"data":{"saveJumpRopeUserInfo":{"__typename":"SaveJumpRopeUserInfoResult","totalJumpTimeDelta":1,"totalJumpCountDelta":3}}})"},
        {"SyncTokenTransactions", R"({"data":{"syncTokenTransactions":{"__typename":"SyncTokenTransactionsResponse","processedLocalIds":["a","b"],"newTransactions":[{"__typename":"SyncTokenTransactionsNewTransaction","localId":"l","userId":"u","change":-1,"transactionType":"spend","metadata":null,"isSyncedToClient":true}]}}})"},
        {"UpdateUser", R"({"data":{"updateUser":{"__typename":"UpdateUserPayload","user":{"__typename":"User","objectId":"u1","id":"VXNlcjp1MQ"}}}})"},
        {"CreateFile", R"({"data":{"createFile":{"__typename":"CreateFilePayload","fileInfo":{"__typename":"FileInfo","name":"f.mp4","url":"https://f"}}}})"},
        {"GetSessionVideoUrl", R"({"data":)" + cloud + "}"},
        {"GetUserRandomSessions", R"({"data":)" + cloud + "}"},
    };
}

}  // namespace Codegen::testing
