"""What the typed client is made of, as tables: operations with their variables, the selection
tree of each reply (for the result records), and the input objects."""

# --- Operations, in client order: (name, kind, variables as (name, GraphQL type)) ---------------
OPERATIONS = [
    ('AdminGetGameSessionByLocalIds', 'query', [('localIds', '[String!]')]),
    ('AdminGetGameSessionBySessionIds', 'query', [('sessionIds', '[ID!]')]),
    ('CreateGameSession', 'mutation', [('input', 'CreateGameSessionFieldsInput!')]),
    ('SaveSurvey', 'mutation', [('surveyId', 'String!'), ('answeredBy', 'ID!'), ('answers', 'Object'), ('gameId', 'String')]),
    ('DeleteGameSessionVideo', 'mutation', [('objectId', 'ID!')]),
    ('GetBestGameSessions', 'query', [('gameId', 'String!'), ('since', 'DateTime!'), ('until', 'DateTime!'), ('limit', 'Int!')]),
    ('GetEngagedUsers', 'query', [('gameId', 'String'), ('since', 'Int!'), ('until', 'Int!'), ('limit', 'Int!')]),
    ('GetFailedToSetupRecordings', 'query', [('gameId', 'String'), ('since', 'Int!'), ('until', 'Int!'), ('limit', 'Int!')]),
    ('GetGameSessionByLocalId', 'query', [('localId', 'String!')]),
    ('GetLeastEngagedUsers', 'query', [('gameId', 'String'), ('since', 'Int!'), ('until', 'Int!'), ('limit', 'Int!')]),
    ('GetRandomGameSessions', 'query', [('gameId', 'String!'), ('since', 'Int!'), ('until', 'Int!'), ('limit', 'Int!')]),
    ('GetUserBestAndRecentSessions', 'query', [('userId', 'ID!'), ('gameId', 'String!')]),
    ('GetUserBestLevelSession', 'query', [('userId', 'ID!'), ('gameId', 'String!'), ('levelPath', 'String!'), ('endCauses', '[String!]')]),
    ('GetUserBestScoreAndSessionsCount', 'query', [('userId', 'ID!'), ('gameId', 'String!')]),
    ('GetUserGameSessionsByGameIds', 'query', [('userId', 'ID!'), ('gameIds', '[String]!'), ('limit', 'Int!')]),
    ('GetRecentJumpRopeSessions', 'query', [('userId', 'ID!'), ('since', 'DateTime!')]),
    ('GetUserRecordingStats', 'query', [('userIds', '[String!]'), ('gameIds', '[String!]'), ('since', 'Int!'), ('until', 'Int!'), ('includeGlobalGameStats', 'Boolean')]),
    ('LogInAnonymously', 'mutation', [('authData', 'Object!')]),
    ('LogOut', 'mutation', []),
    ('SaveJumpRopeUserInfo', 'mutation', [('userId', 'String!'), ('totalJumpCount', 'Float!'), ('totalJumpTime', 'Float!')]),
    ('SyncTokenTransactions', 'mutation', [('transactions', '[SyncTokenTransactionsInputTransactions!]'), ('freeTokens', 'Int!'), ('paidTokens', 'Int!')]),
    ('UpdateUser', 'mutation', [('id', 'ID!'), ('input', 'UpdateUserFieldsInput!')]),
    ('CreateFile', 'mutation', [('file', 'Upload!')]),
    ('GetSessionVideoUrl', 'mutation', [('inputParams', 'Object')]),
    ('GetUserRandomSessions', 'mutation', [('inputParams', 'Object')]),
]


# --- Reply selections -----------------------------------------------------------------------------
class Obj:
    """A selected object: its GraphQL type, its fields as (reply key, GraphQL type or Obj or ListOf),
    the fragment it spreads, whether the field holding it is required."""

    def __init__(self, gql_type, fields, required=False, fragment=None, shared_creator=None):
        self.gql_type = gql_type
        self.fields = fields
        self.required = required
        self.fragment = fragment
        # the creator view that a fragment's sessions type their createdBy with
        self.shared_creator = shared_creator


class ListOf:
    def __init__(self, element, required=False):
        self.element = element
        self.required = required


TILE_VIEW = 'IGameSessionTileInfo'
ROW_VIEW = 'IAdminUISessionTableRow'
TILE_CREATOR = 'ICreateGameSession_CreateGameSession_GameSession_CreatedBy'
ROW_CREATOR = 'IAdminGetGameSessionByLocalIds_GameSessions_Edges_Node_CreatedBy'


def creator():
    return Obj('User', [('objectId', 'ID!')])


def tile_session(required=False):
    return Obj('GameSession', [
        ('objectId', 'ID!'), ('localId', 'String!'), ('createdBy', creator()), ('gameId', 'String!'),
        ('startAt', 'DateTime'), ('endAt', 'DateTime'), ('score', 'Float'), ('battleLeftScore', 'Float'),
        ('battleRightScore', 'Float'), ('hasVideo', 'Boolean'), ('levelPath', 'String'), ('duration', 'Float'),
        ('endCause', 'String'), ('fruits', 'Float'), ('stars', 'Float'),
    ], required=required, fragment=TILE_VIEW, shared_creator=TILE_CREATOR)


def row_session():
    return Obj('GameSession', [
        ('objectId', 'ID!'), ('localId', 'String!'), ('createdBy', creator()), ('gameId', 'String!'),
        ('startAt', 'DateTime'), ('endAt', 'DateTime'), ('score', 'Float'), ('battleLeftScore', 'Float'),
        ('battleRightScore', 'Float'), ('hasVideo', 'Boolean'), ('duration', 'Float'),
    ], fragment=ROW_VIEW, shared_creator=ROW_CREATOR)


def connection(node):
    return Obj('GameSessionConnection', [('edges', ListOf(Obj('GameSessionEdge', [('node', node)])))], required=True)


def count_connection():
    return Obj('GameSessionConnection', [('count', 'Int!')], required=True)


def engaged_rows():
    return ListOf(Obj('UserRecordingStats', [('userId', 'String!'), ('gameId', 'String'), ('numberOfRecordings', 'Int!'),
                                             ('numberOfRecordedDays', 'Int!')], required=True))


def cloud_payload():
    return Obj('CallCloudCodePayload', [('result', 'AnyObject')])


# Root fields of each operation: (reply key, selection).
SELECTIONS = {
    'AdminGetGameSessionByLocalIds': [('gameSessions', connection(row_session()))],
    'AdminGetGameSessionBySessionIds': [('gameSessions', connection(row_session()))],
    'CreateFile': [('createFile', Obj('CreateFilePayload', [
        ('fileInfo', Obj('FileInfo', [('name', 'String!'), ('url', 'String!')], required=True))]))],
    'CreateGameSession': [('createGameSession', Obj('CreateGameSessionPayload', [('gameSession', tile_session(True))]))],
    'DeleteGameSessionVideo': [('updateGameSession', Obj('UpdateGameSessionPayload', [('gameSession', tile_session(True))]))],
    'GetBestGameSessions': [('best', connection(row_session()))],
    'GetEngagedUsers': [('getEngagedUsers', engaged_rows())],
    'GetFailedToSetupRecordings': [('getFailedToSetupRecordings', ListOf(Obj('SetupRecordingData', [
        ('userId', 'String!'), ('localId', 'String!'), ('gameId', 'String!'), ('gameName', 'String!'),
        ('startAt', 'Int!'), ('duration', 'Float!'), ('endCause', 'String!'), ('appVersion', 'String!'),
        ('downloadUrl', 'String!')], required=True)))],
    'GetGameSessionByLocalId': [('gameSessions', connection(tile_session()))],
    'GetLeastEngagedUsers': [('getLeastEngagedUsers', engaged_rows())],
    'GetRandomGameSessions': [('getRandomGameSessions', ListOf(Obj('GameSessionData', [
        ('objectId', 'String!'), ('gameId', 'String!'), ('localId', 'String!'), ('createdBy', 'String!'),
        ('startAt', 'Int!'), ('endAt', 'Int!'), ('score', 'Int!'), ('battleLeftScore', 'Int!'),
        ('battleRightScore', 'Int!'), ('duration', 'Int!')], required=True)))],
    'GetRecentJumpRopeSessions': [('recent', connection(Obj('GameSession', [
        ('startAt', 'DateTime'), ('endAt', 'DateTime'),
        ('jumpRopeInfo', Obj('JumpRopeGameInfo', [('characterId0', 'String!'), ('characterId1', 'String'),
                                                  ('jumpCount', 'Float!'), ('calorie', 'Float!')]))])))],
    'GetSessionVideoUrl': [('callCloudCode', cloud_payload())],
    'GetUserBestAndRecentSessions': [('best', connection(tile_session())), ('recent', connection(tile_session()))],
    'GetUserBestLevelSession': [('best', connection(tile_session()))],
    'GetUserBestScoreAndSessionsCount': [('best', connection(Obj('GameSession', [('score', 'Float')]))),
                                         ('sessions', count_connection()), ('visibleSessions', count_connection())],
    'GetUserGameSessionsByGameIds': [('userGameSessions', connection(tile_session()))],
    'GetUserRandomSessions': [('callCloudCode', cloud_payload())],
    'GetUserRecordingStats': [('getUserRecordingStats', ListOf(Obj('UserRecordingStats', [
        ('userId', 'String!'), ('gameId', 'String'), ('userCreatedAt', 'Int!'), ('numberOfRecordings', 'Int!'),
        ('numberOfRecordedDays', 'Int!')], required=True)))],
    'LogInAnonymously': [('logInWith', Obj('LogInWithPayload', [('viewer', Obj('Viewer', [
        ('user', Obj('User', [('objectId', 'ID!'), ('username', 'String'), ('createdAt', 'DateTime!')], required=True)),
        ('sessionToken', 'String!')], required=True))]))],
    'LogOut': [('logOut', Obj('LogOutPayload', [('clientMutationId', 'String')]))],
    'SaveJumpRopeUserInfo': [('saveJumpRopeUserInfo', Obj('SaveJumpRopeUserInfoResult', [
        ('totalJumpTimeDelta', 'Float!'), ('totalJumpCountDelta', 'Float!')], required=True))],
    'SaveSurvey': [('createSurvey', Obj('CreateSurveyPayload', [('survey', Obj('Survey', [
        ('objectId', 'ID!'), ('surveyId', 'String!'), ('answers', 'Object'), ('gameId', 'String')], required=True))]))],
    'SyncTokenTransactions': [('syncTokenTransactions', Obj('SyncTokenTransactionsResponse', [
        ('processedLocalIds', '[String!]'),
        ('newTransactions', ListOf(Obj('SyncTokenTransactionsNewTransaction', [
            ('localId', 'String!'), ('userId', 'String!'), ('change', 'Int!'), ('transactionType', 'String!'),
            ('metadata', 'Object'), ('isSyncedToClient', 'Boolean!')], required=True)))], required=True))],
    'UpdateUser': [('updateUser', Obj('UpdateUserPayload', [('user', Obj('User', [('objectId', 'ID!')], required=True))]))],
}

# --- Input objects: class -> fields as (GraphQL field, GraphQL type) in declared order ------------
_USER_FIELDS = lambda name_type: [
    ('ACL', 'ACLInput'), ('username', name_type), ('password', name_type), ('email', 'String'),
    ('emailVerified', 'Boolean'), ('authData', 'Object'), ('screenNameForGlimmerbat', 'String'),
    ('eloRatingRecordForGlimmerbat', 'Object'), ('contactEmail', 'String'), ('freeTokens', 'Float'),
    ('paidTokens', 'Float'), ('audioChatForGlimmerbat', 'Boolean'), ('_auth_data_anonymous', 'Object'),
]

# In formatter registration order.
INPUTS = [
    ('CreateGameSessionFieldsInput', [
        ('ACL', 'ACLInput'), ('localId', 'String!'), ('gameId', 'String!'), ('startAt', 'DateTime'),
        ('endAt', 'DateTime'), ('score', 'Float'), ('createdBy', 'UserPointerInput'), ('battleLeftScore', 'Float'),
        ('battleRightScore', 'Float'), ('hasVideo', 'Boolean'), ('levelPath', 'String'), ('stars', 'Float'),
        ('fruits', 'Float'), ('duration', 'Float'), ('endCause', 'String'),
        ('jumpRopeInfo', 'JumpRopeGameInfoPointerInput')]),
    ('ACLInput', [('users', '[UserACLInput!]'), ('roles', '[RoleACLInput!]'), ('public', 'PublicACLInput')]),
    ('UserACLInput', [('userId', 'ID!'), ('read', 'Boolean!'), ('write', 'Boolean!')]),
    ('RoleACLInput', [('roleName', 'String!'), ('read', 'Boolean!'), ('write', 'Boolean!')]),
    ('PublicACLInput', [('read', 'Boolean!'), ('write', 'Boolean!')]),
    ('UserPointerInput', [('link', 'ID'), ('createAndLink', 'CreateUserFieldsInput')]),
    ('CreateUserFieldsInput', _USER_FIELDS('String!')),
    ('JumpRopeGameInfoPointerInput', [('link', 'ID'), ('createAndLink', 'CreateJumpRopeGameInfoFieldsInput')]),
    ('CreateJumpRopeGameInfoFieldsInput', [('ACL', 'ACLInput'), ('jumpCount', 'Float!'), ('calorie', 'Float!'),
                                           ('characterId0', 'String!'), ('characterId1', 'String')]),
    ('SyncTokenTransactionsInputTransactions', [
        ('localId', 'String!'), ('userId', 'String!'), ('change', 'Int!'), ('transactionType', 'String!'),
        ('metadata', 'Object'), ('createdAt', 'DateTime!'), ('isSyncedToClient', 'Boolean!')]),
    ('UpdateUserFieldsInput', _USER_FIELDS('String')),
]
