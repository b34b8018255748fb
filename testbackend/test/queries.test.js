'use strict';
// Creates, updates and queries through the client's documents, and every filter and order.

const test = require('node:test');
const assert = require('node:assert/strict');
const { createWorld, startBackend, sessionFields } = require('./helpers');

let world;
let running;
let userA;
let userB;
const ids = {}; // localId -> { objectId, id }

function globalId(parseClass, objectId) {
  return Buffer.from(`${parseClass}:${objectId}`).toString('base64');
}

async function createSession(client, user, fields) {
  const data = await client.run('CreateGameSession', { input: sessionFields(user.objectId, fields) });
  const session = data.createGameSession.gameSession;
  ids[session.localId] = { objectId: session.objectId, id: session.id };
  return session;
}

test.before(async () => {
  world = await createWorld();
  running = await startBackend(world);
  const { client } = running;
  userB = (await client.logIn()).user;
  userA = (await client.logIn()).user;
  await createSession(client, userA, { localId: 's1', gameId: 'g1', score: 10, startAt: '2024-01-01T10:00:00Z',
    endAt: '2024-01-01T10:01:00Z', levelPath: 'L1', endCause: 'Win', stars: 3, duration: 30, fruits: 1 });
  await createSession(client, userA, { localId: 's2', gameId: 'g1', score: 30, startAt: '2024-01-02T10:00:00Z',
    hasVideo: false, levelPath: 'L1', endCause: 'Win', stars: 1 });
  await createSession(client, userA, { localId: 's3', gameId: 'g1', startAt: '2024-01-03T10:00:00Z',
    hasVideo: null, levelPath: 'L2', endCause: 'Lose' });
  await createSession(client, userA, { localId: 's4', gameId: 'g2', score: 20, startAt: '2024-01-04T10:00:00Z' });
  await createSession(client, userA, { localId: 's5', gameId: 'moxiBand', startAt: '2024-01-05T10:00:00Z',
    jumpRopeInfo: { createAndLink: { jumpCount: 5, calorie: 1.5, characterId0: 'c0' } } });
  await createSession(client, userB, { localId: 's6', gameId: 'G1', score: 50, startAt: '2024-01-02T14:00:00+02:00' });
  // s6 is renamed into game g1 by an update with its global id, as a client may send it.
  await client.post(JSON.stringify({
    query: 'mutation U($id: ID!) { updateGameSession(input: { id: $id, fields: { gameId: "g1" } }) { gameSession { gameId } } }',
    variables: { id: ids.s6.id },
  }));
});

test.after(async () => {
  await running.backend.stop();
  await world.destroy();
});

function localIds(connection) {
  return connection.edges.map((e) => e.node.localId);
}

test('a created session comes back with its fields, creator and global id', async () => {
  const data = await running.client.run('GetGameSessionByLocalId', { localId: 's1' });
  const node = data.gameSessions.edges[0].node;
  assert.equal(data.gameSessions.edges.length, 1);
  assert.equal(data.gameSessions.__typename, 'GameSessionConnection');
  assert.deepEqual(node, {
    __typename: 'GameSession', objectId: ids.s1.objectId, localId: 's1',
    createdBy: { __typename: 'User', objectId: userA.objectId, id: userA.id },
    gameId: 'g1', startAt: '2024-01-01T10:00:00.000Z', endAt: '2024-01-01T10:01:00.000Z', score: 10,
    battleLeftScore: null, battleRightScore: null, hasVideo: true, levelPath: 'L1', duration: 30,
    endCause: 'Win', fruits: 1, stars: 3, id: globalId('GameSession', ids.s1.objectId),
  });
});

test('best sessions of a game: date range, highest score first, absent scores last, limit', async () => {
  const run = (limit) => running.client.run('GetBestGameSessions',
    { gameId: 'g1', since: '2024-01-01T00:00:00Z', until: '2024-01-03T23:59:59Z', limit });
  assert.deepEqual(localIds((await run(2)).best), ['s6', 's2']);
  assert.deepEqual(localIds((await run(10)).best), ['s6', 's2', 's1', 's3']);
  const narrow = await running.client.run('GetBestGameSessions',
    { gameId: 'g1', since: '2024-01-02T10:00:00Z', until: '2024-01-02T10:00:00Z', limit: 5 });
  assert.deepEqual(localIds(narrow.best), ['s2']);
});

test('a user\'s best and recent sessions, counts and sessions by game ids', async () => {
  const { client } = running;
  const both = await client.run('GetUserBestAndRecentSessions', { userId: userA.objectId, gameId: 'g1' });
  assert.deepEqual(localIds(both.best), ['s2']);
  // hasVideo notEqualTo false keeps the session without the field.
  assert.deepEqual(localIds(both.recent), ['s3', 's1']);

  const counts = await client.run('GetUserBestScoreAndSessionsCount', { userId: userA.objectId, gameId: 'g1' });
  assert.equal(counts.best.edges[0].node.score, 30);
  assert.deepEqual(counts.sessions, { __typename: 'GameSessionConnection', count: 3 });
  assert.deepEqual(counts.visibleSessions, { __typename: 'GameSessionConnection', count: 1 });

  const byGames = await client.run('GetUserGameSessionsByGameIds',
    { userId: userA.objectId, gameIds: ['g1', 'g2'], limit: 3 });
  assert.deepEqual(localIds(byGames.userGameSessions), ['s4', 's3', 's2']);

  const level = await client.run('GetUserBestLevelSession',
    { userId: userA.objectId, gameId: 'g1', levelPath: 'L1', endCauses: ['Win'] });
  assert.deepEqual(localIds(level.best), ['s2']);
});

test('admin look-ups by local ids and by global or object ids', async () => {
  const { client } = running;
  const byLocal = await client.run('AdminGetGameSessionByLocalIds', { localIds: ['s4', 's1', 'missing'] });
  assert.deepEqual(localIds(byLocal.gameSessions), ['s1', 's4']);
  const byIds = await client.run('AdminGetGameSessionBySessionIds', { sessionIds: [ids.s6.objectId, ids.s2.id] });
  assert.deepEqual(localIds(byIds.gameSessions), ['s2', 's6']);
});

test('recent jump-rope sessions carry the record created with them', async () => {
  const data = await running.client.run('GetRecentJumpRopeSessions',
    { userId: userA.objectId, since: '2024-01-01T00:00:00Z' });
  assert.equal(data.recent.edges.length, 1);
  const info = data.recent.edges[0].node.jumpRopeInfo;
  assert.equal(info.__typename, 'JumpRopeGameInfo');
  assert.deepEqual([info.characterId0, info.characterId1, info.jumpCount, info.calorie], ['c0', null, 5, 1.5]);
  assert.equal(Buffer.from(info.id, 'base64').toString().split(':')[0], 'JumpRopeGameInfo');
});

test('updates by object id or global id; unknown ids are refused', async () => {
  const { client } = running;
  const s4 = await client.run('DeleteGameSessionVideo', { objectId: ids.s4.objectId });
  assert.equal(s4.updateGameSession.gameSession.hasVideo, false);
  const s1 = await client.run('DeleteGameSessionVideo', { objectId: ids.s1.id });
  assert.equal(s1.updateGameSession.gameSession.localId, 's1');
  assert.equal(s1.updateGameSession.gameSession.hasVideo, false);
  await client.run('DeleteGameSessionVideo', { objectId: ids.s1.objectId }); // the same value again
  const missing = await client.run('DeleteGameSessionVideo', { objectId: 'nope' }, { allowErrors: true });
  assert.equal(missing.json.errors[0].message, 'Object not found.');
  assert.equal(missing.json.data, null);
  // Give s1 and s4 their videos back for the other tests.
  for (const id of [ids.s1.id, ids.s4.id]) {
    await client.post(JSON.stringify({
      query: 'mutation U($id: ID!) { updateGameSession(input: { id: $id, fields: { hasVideo: true } }) { clientMutationId } }',
      variables: { id },
    }));
  }

  const user = await client.run('UpdateUser', { id: userA.id, input: { screenNameForGlimmerbat: 'Ann', freeTokens: 3 } });
  assert.deepEqual(user.updateUser.user, { __typename: 'User', objectId: userA.objectId, id: userA.id });
  const check = await client.post(JSON.stringify({
    query: 'query { gameSessions(where: { createdBy: { have: { screenNameForGlimmerbat: { equalTo: "Ann" } } } }, first: 1) '
      + '{ edges { node { createdBy { objectId freeTokens screenNameForGlimmerbat } } } } }' }));
  assert.deepEqual(check.json.data.gameSessions.edges,
    [{ node: { createdBy: { objectId: userA.objectId, freeTokens: 3, screenNameForGlimmerbat: 'Ann' } } }]);
});

test('a null user name leaves the name as it is', async () => {
  const { client } = running;
  await client.run('UpdateUser', { id: userB.objectId, input: { username: null, contactEmail: 'b@example.com' } });
  const check = await client.post(JSON.stringify({
    query: 'query { gameSessions(where: { localId: { equalTo: "s6" } }) { edges { node { createdBy { username contactEmail } } } } }' }));
  assert.deepEqual(check.json.data.gameSessions.edges[0].node.createdBy, { username: userB.username, contactEmail: 'b@example.com' });
});

test('relations add, remove and create; deletes return the deleted object', async () => {
  const { client } = running;
  const roles = 'query { roles { count edges { node { name users { count edges { node { objectId } } } roles { edges { node { name } } } } } } }';
  const created = await client.post(JSON.stringify({
    query: 'mutation R($a: ID!, $b: ID!) { createRole(input: { fields: { name: "staff", users: { add: [$a, $b] }, '
      + 'roles: { createAndAdd: [{ name: "inner" }] } } }) { role { objectId } } }',
    variables: { a: userA.id, b: userB.objectId } }));
  const roleId = created.json.data.createRole.role.objectId;
  let list = (await client.post(JSON.stringify({ query: roles }))).json.data.roles;
  const staff = list.edges.find((e) => e.node.name === 'staff').node;
  assert.equal(list.count, 2);
  assert.deepEqual(staff.users.edges.map((e) => e.node.objectId).sort(), [userA.objectId, userB.objectId].sort());
  assert.deepEqual(staff.roles.edges.map((e) => e.node.name), ['inner']);
  await client.post(JSON.stringify({
    query: 'mutation R($id: ID!, $a: ID!) { updateRole(input: { id: $id, fields: { users: { remove: [$a] } } }) { role { name } } }',
    variables: { id: roleId, a: userA.objectId } }));
  list = (await client.post(JSON.stringify({ query: roles }))).json.data.roles;
  assert.deepEqual(list.edges.find((e) => e.node.name === 'staff').node.users.edges.map((e) => e.node.objectId), [userB.objectId]);

  const removed = await client.post(JSON.stringify({
    query: 'mutation D($id: ID!) { deleteRole(input: { id: $id, clientMutationId: "d" }) { role { name } clientMutationId } }',
    variables: { id: Buffer.from(`_Role:${roleId}`).toString('base64') } }));
  assert.deepEqual(removed.json.data.deleteRole, { role: { name: 'staff' }, clientMutationId: 'd' });
  assert.equal((await client.post(JSON.stringify({ query: roles }))).json.data.roles.count, 1);
});

test('a survey links its user by global id', async () => {
  const { client } = running;
  const data = await client.run('SaveSurvey', { surveyId: 'q1', answeredBy: userB.id, answers: { likes: 'yes' }, gameId: 'g1' });
  const survey = data.createSurvey.survey;
  assert.deepEqual([survey.__typename, survey.surveyId, survey.answers, survey.gameId], ['Survey', 'q1', { likes: 'yes' }, 'g1']);
  const linked = await client.post(JSON.stringify({
    query: 'mutation S($u: ID!) { createSurvey(input: { fields: { surveyId: "q2", answeredBy: { link: $u } } }) '
      + '{ survey { answeredBy { objectId } } } }',
    variables: { u: userB.objectId } }));
  assert.equal(linked.json.data.createSurvey.survey.answeredBy.objectId, userB.objectId);
  const missing = await client.post(JSON.stringify({
    query: 'mutation { createSurvey(input: { fields: { surveyId: "q3" } }) { survey { objectId } } }' }));
  assert.equal(missing.status, 400);
  assert.match(missing.json.errors[0].message, /answeredBy/);
});

const LIST = 'query L($where: GameSessionWhereInput, $order: [GameSessionOrder!], $first: Int) '
  + '{ gameSessions(where: $where, order: $order, first: $first) { count edges { node { localId } } } }';

test('each filter of the class filter', async () => {
  const byUser = (id) => ({ have: { objectId: { equalTo: id } } });
  const cases = [
    ['string equalTo', { gameId: { equalTo: 'g2' } }, ['s4']],
    ['string notEqualTo', { gameId: { notEqualTo: 'g1' } }, ['s4', 's5']],
    ['string in', { levelPath: { in: ['L2', 'L9'] } }, ['s3']],
    ['string notIn keeps absent', { levelPath: { notIn: ['L1'] } }, ['s3', 's4', 's5', 's6']],
    ['string lessThan', { localId: { lessThan: 's3' } }, ['s1', 's2']],
    ['string greaterThanOrEqualTo', { localId: { greaterThanOrEqualTo: 's5' } }, ['s5', 's6']],
    ['string exists false', { endCause: { exists: false } }, ['s4', 's5', 's6']],
    ['string matchesRegex', { gameId: { matchesRegex: '^MOXI', options: 'i' } }, ['s5']],
    ['number lessThan skips absent', { score: { lessThan: 25 } }, ['s1', 's4']],
    ['number greaterThanOrEqualTo', { score: { greaterThanOrEqualTo: 30 } }, ['s2', 's6']],
    ['number in', { score: { in: [10, 50] } }, ['s1', 's6']],
    ['number notIn keeps absent', { score: { notIn: [10, 20, 30] } }, ['s3', 's5', 's6']],
    ['number equalTo', { stars: { equalTo: 3 } }, ['s1']],
    ['number exists false', { score: { exists: false } }, ['s3', 's5']],
    ['boolean equalTo', { hasVideo: { equalTo: false } }, ['s2']],
    ['boolean notEqualTo keeps absent', { hasVideo: { notEqualTo: true } }, ['s2', 's3']],
    ['boolean exists', { hasVideo: { exists: false } }, ['s3']],
    ['date lessThan', { startAt: { lessThan: '2024-01-02T10:00:00Z' } }, ['s1']],
    ['date lessThanOrEqualTo', { startAt: { lessThanOrEqualTo: '2024-01-02T12:00:00Z' } }, ['s1', 's2', 's6']],
    ['date equalTo across offsets', { startAt: { equalTo: '2024-01-01T11:00:00+01:00' } }, ['s1']],
    ['date in', { startAt: { in: ['2024-01-04T10:00:00Z', '2024-01-02T10:00:00.000Z'] } }, ['s2', 's4']],
    ['date greaterThan', { startAt: { greaterThan: '2024-01-04T00:00:00Z' } }, ['s4', 's5']],
    ['object id equalTo', { objectId: { equalTo: ids.s3.objectId } }, ['s3']],
    ['global id in', { id: { in: [ids.s5.id, ids.s1.objectId] } }, ['s1', 's5']],
    ['id notEqualTo', { id: { notEqualTo: ids.s6.id } }, ['s1', 's2', 's3', 's4', 's5']],
    ['pointer have', { createdBy: byUser(userB.objectId) }, ['s6']],
    ['pointer haveNot', { createdBy: { haveNot: { objectId: { equalTo: userB.objectId } } } }, ['s1', 's2', 's3', 's4', 's5']],
    ['pointer exists', { jumpRopeInfo: { exists: true } }, ['s5']],
    ['pointer have on a field', { jumpRopeInfo: { have: { jumpCount: { greaterThan: 3 } } } }, ['s5']],
    ['pointer have global id', { createdBy: { have: { id: { equalTo: userB.id } } } }, ['s6']],
    ['ACL exists', { ACL: { exists: true }, gameId: { equalTo: 'g2' } }, ['s4']],
    ['OR', { OR: [{ localId: { equalTo: 's1' } }, { score: { equalTo: 50 } }] }, ['s1', 's6']],
    ['AND', { AND: [{ gameId: { equalTo: 'g1' } }, { createdBy: byUser(userA.objectId) }] }, ['s1', 's2', 's3']],
    ['NOR', { NOR: [{ gameId: { equalTo: 'g1' } }, { gameId: { equalTo: 'g2' } }] }, ['s5']],
    ['two fields together', { gameId: { equalTo: 'g1' }, endCause: { equalTo: 'Win' } }, ['s1', 's2']],
    ['nothing matches', { gameId: { equalTo: 'none' } }, []],
  ];
  for (const [name, where, expected] of cases) {
    const reply = await running.client.post(JSON.stringify({ query: LIST, variables: { where } }));
    assert.equal(reply.status, 200, `${name}: ${reply.text}`);
    assert.deepEqual(localIds(reply.json.data.gameSessions), expected, name);
    assert.equal(reply.json.data.gameSessions.count, expected.length, name);
  }
});

test('sort orders, first and count', async () => {
  const cases = [
    ['no order: insertion order', {}, ['s1', 's2', 's3', 's4', 's5', 's6']],
    ['score_ASC: absent first', { order: ['score_ASC'] }, ['s3', 's5', 's1', 's4', 's2', 's6']],
    ['score_DESC: absent last', { order: ['score_DESC'] }, ['s6', 's2', 's4', 's1', 's3', 's5']],
    ['two keys', { order: ['gameId_DESC', 'startAt_DESC'] }, ['s5', 's4', 's3', 's6', 's2', 's1']],
    ['date order compares instants', { order: ['startAt_ASC'], where: { gameId: { equalTo: 'g1' } } }, ['s1', 's2', 's6', 's3']],
    ['pointer order', { order: ['jumpRopeInfo_DESC', 'localId_ASC'] }, ['s5', 's1', 's2', 's3', 's4', 's6']],
    ['id order', { order: ['id_ASC'], where: { localId: { in: ['s1', 's2'] } } },
      [ids.s1.objectId < ids.s2.objectId ? 's1' : 's2', ids.s1.objectId < ids.s2.objectId ? 's2' : 's1']],
    ['first', { order: ['localId_DESC'], first: 2 }, ['s6', 's5']],
  ];
  for (const [name, variables, expected] of cases) {
    const reply = await running.client.post(JSON.stringify({ query: LIST, variables }));
    assert.equal(reply.status, 200, `${name}: ${reply.text}`);
    assert.deepEqual(localIds(reply.json.data.gameSessions), expected, name);
  }
  const firstZero = await running.client.post(JSON.stringify({ query: LIST, variables: { first: 0 } }));
  assert.deepEqual(firstZero.json.data.gameSessions, { count: 6, edges: [] });
  const paged = await running.client.post(JSON.stringify({
    query: '{ gameSessions(first: 2) { count pageInfo { hasNextPage hasPreviousPage } edges { cursor } } }' }));
  assert.equal(paged.json.data.gameSessions.count, 6);
  assert.equal(paged.json.data.gameSessions.pageInfo.hasNextPage, true);
  assert.equal(paged.json.data.gameSessions.edges.length, 2);
  const negative = await running.client.post(JSON.stringify({ query: LIST, variables: { first: -1 } }));
  assert.match(negative.json.errors[0].message, /must not be negative/);
});

test('filters the test backend cannot serve are refused by name', async () => {
  const reply = await running.client.post(JSON.stringify({ query: LIST, variables: {
    where: { localId: { text: { search: { term: 'x' } } } } } }));
  assert.match(reply.json.errors[0].message, /does not support the filter "text"/);
});
