'use strict';
// The cloud root fields and callCloudCode functions, and their canned answers.

const test = require('node:test');
const assert = require('node:assert/strict');
const { APP_ID, createWorld, startBackend, plainText } = require('./helpers');

let world;
let running;
let ann;
let bob;

const T = (iso) => Math.floor(Date.parse(iso) / 1000);

test.before(async () => {
  world = await createWorld();
  running = await startBackend(world);
  const { client } = running;
  bob = (await client.logIn()).user;
  ann = (await client.logIn()).user;
  const sessions = [
    [ann, 'a1', 'g1', '2024-02-01T08:00:00Z', { hasVideo: true, score: 7.6, duration: 61.5 }],
    [ann, 'a2', 'g1', '2024-02-01T20:00:00Z', { hasVideo: true }],
    [ann, 'a3', 'g1', '2024-02-03T08:00:00Z', { hasVideo: true }],
    [ann, 'a4', 'g2', '2024-02-03T09:00:00Z', { hasVideo: false, endCause: 'FailedToSetup', duration: 4.5 }],
    [bob, 'b1', 'g1', '2024-02-02T08:00:00Z', { hasVideo: true }],
  ];
  for (const [user, localId, gameId, startAt, extra] of sessions) {
    await client.run('CreateGameSession', { input: { localId, gameId, startAt, createdBy: { link: user.objectId }, ...extra } });
  }
});

test.after(async () => {
  await running.backend.stop();
  await world.destroy();
});

const RANGE = { since: T('2024-02-01T00:00:00Z'), until: T('2024-02-28T00:00:00Z') };

test('engaged and least engaged users count recordings and recorded days', async () => {
  const { client } = running;
  const most = await client.run('GetEngagedUsers', { gameId: 'g1', ...RANGE, limit: 10 });
  assert.deepEqual(most.getEngagedUsers.map((r) => [r.__typename, r.userId, r.numberOfRecordings, r.numberOfRecordedDays]),
    [['UserRecordingStats', ann.objectId, 3, 2], ['UserRecordingStats', bob.objectId, 1, 1]]);
  const least = await client.run('GetLeastEngagedUsers', { gameId: null, ...RANGE, limit: 1 });
  assert.deepEqual(least.getLeastEngagedUsers.map((r) => r.userId), [bob.objectId]);
  const narrow = await client.run('GetEngagedUsers', { gameId: 'g1', since: T('2024-02-02T00:00:00Z'), until: RANGE.until, limit: 10 });
  assert.deepEqual(narrow.getEngagedUsers.map((r) => [r.userId, r.numberOfRecordings]), [[ann.objectId, 1], [bob.objectId, 1]]);
});

test('recording stats, random sessions and failed setups as rows', async () => {
  const { client } = running;
  const stats = await client.run('GetUserRecordingStats', { userIds: [ann.objectId], gameIds: ['g1'], ...RANGE });
  assert.equal(stats.getUserRecordingStats.length, 1);
  const row = stats.getUserRecordingStats[0];
  assert.equal(row.userCreatedAt, T(ann.createdAt));
  assert.deepEqual([row.gameId, row.numberOfRecordings, row.numberOfRecordedDays], ['g1', 3, 2]);

  const random = await client.run('GetRandomGameSessions', { gameId: 'g1', ...RANGE, limit: 2 });
  assert.equal(random.getRandomGameSessions.length, 2);
  const all = await client.run('GetRandomGameSessions', { gameId: 'g1', ...RANGE, limit: 10 });
  const a1 = all.getRandomGameSessions.find((r) => r.localId === 'a1');
  assert.deepEqual([a1.createdBy, a1.startAt, a1.score, a1.duration, a1.endAt], [ann.objectId, T('2024-02-01T08:00:00Z'), 7, 61, 0]);

  const failed = await client.run('GetFailedToSetupRecordings', { gameId: null, ...RANGE, limit: 5 });
  assert.deepEqual(failed.getFailedToSetupRecordings.map((r) => [r.__typename, r.localId, r.userId, r.duration, r.endCause]),
    [['SetupRecordingData', 'a4', ann.objectId, 4.5, 'FailedToSetup']]);
});

test('the plain cloud-function documents reach their functions', async () => {
  const { client, url } = running;
  const video = await client.run('GetSessionVideoUrl', { inputParams: { localId: 'a1' } },
    { text: plainText('GetSessionVideoUrlDocument.graphql') });
  assert.deepEqual(video.callCloudCode, { result: { downloadUrl: `${url}/files/${APP_ID}/Sessions_a1_720p.mp4` } });
  const typed = await client.run('GetSessionVideoUrl', { inputParams: { localId: 'a2' } });
  assert.equal(typed.callCloudCode.__typename, 'CallCloudCodePayload');

  const sessions = await client.run('getUserRandomSessions', { inputParams: { userId: ann.objectId, ...RANGE, limit: 2 } },
    { text: plainText('GetUserRandomSessionsDocument.graphql') });
  assert.deepEqual(sessions.callCloudCode.result.map((r) => r.localId), ['a3', 'a2']);
  assert.equal(sessions.callCloudCode.result[0].downloadUrl, `${url}/files/${APP_ID}/Sessions_a3_720p.mp4`);

  const missingParam = await client.run('GetSessionVideoUrl', { inputParams: {} }, { allowErrors: true });
  assert.match(missingParam.json.errors[0].message, /"localId"/);
  const unknown = await client.post(JSON.stringify({
    query: 'mutation { callCloudCode(input: { functionName: GetKioskSessionVideoUrl }) { result } }' }));
  assert.equal(unknown.json.errors[0].message, 'Invalid function: "GetKioskSessionVideoUrl"');
  assert.equal(unknown.json.errors[0].extensions.code, 141);
});

test('canned answers replace a function until cleared', async () => {
  const { client } = running;
  assert.equal((await client.admin('POST', 'cloud-results', { name: 'GetSessionVideoUrl', result: 'plain text' })).status, 200);
  assert.equal((await client.admin('POST', 'cloud-results', { name: 'getEngagedUsers', error: 'down' })).status, 200);
  assert.equal((await client.admin('POST', 'cloud-results', { name: 'x' })).status, 400);
  const video = await client.run('GetSessionVideoUrl', { inputParams: { localId: 'a1' } });
  assert.equal(video.callCloudCode.result, 'plain text');
  const engaged = await client.run('GetEngagedUsers', { gameId: 'g1', ...RANGE, limit: 1 }, { allowErrors: true });
  assert.equal(engaged.json.errors[0].message, 'down');
  await client.admin('DELETE', 'cloud-results');
  const back = await client.run('GetSessionVideoUrl', { inputParams: { localId: 'a1' } });
  assert.equal(typeof back.callCloudCode.result, 'object');
});

test('token sync stores client transactions once and hands back unseen ones', async () => {
  const { client } = running;
  const transaction = { localId: 't1', userId: ann.objectId, change: 5, transactionType: 'earn',
    metadata: { reason: 'game' }, createdAt: '2024-02-01T00:00:00Z', isSyncedToClient: false };
  const first = await client.run('SyncTokenTransactions', { transactions: [transaction], freeTokens: 5, paidTokens: 0 });
  assert.deepEqual(first.syncTokenTransactions.processedLocalIds, ['t1']);
  assert.deepEqual(first.syncTokenTransactions.newTransactions, []);

  await client.post(JSON.stringify({
    query: 'mutation C($u: ID!) { createTokenTransaction(input: { fields: { localId: "s1", userId: { link: $u }, '
      + 'transactionType: "grant", change: 3, isSyncedToClient: false } }) { tokenTransaction { objectId } } }',
    variables: { u: ann.id } }));
  const second = await client.run('SyncTokenTransactions', { transactions: [transaction], freeTokens: 5, paidTokens: 0 });
  assert.deepEqual(second.syncTokenTransactions.processedLocalIds, ['t1']);
  assert.deepEqual(second.syncTokenTransactions.newTransactions.map((t) => [t.__typename, t.localId, t.userId, t.change, t.isSyncedToClient]),
    [['SyncTokenTransactionsNewTransaction', 's1', ann.objectId, 3, true]]);
  const third = await client.run('SyncTokenTransactions', { transactions: [transaction], freeTokens: 5, paidTokens: 0 });
  assert.deepEqual(third.syncTokenTransactions.newTransactions, []);
});

test('the jump-rope save answers the growth since the last save', async () => {
  const { client } = running;
  const first = await client.run('SaveJumpRopeUserInfo', { userId: ann.objectId, totalJumpCount: 10, totalJumpTime: 20.5 });
  assert.deepEqual(first.saveJumpRopeUserInfo,
    { __typename: 'SaveJumpRopeUserInfoResult', totalJumpTimeDelta: 20.5, totalJumpCountDelta: 10 });
  const second = await client.run('SaveJumpRopeUserInfo', { userId: ann.objectId, totalJumpCount: 15, totalJumpTime: 21 });
  assert.deepEqual([second.saveJumpRopeUserInfo.totalJumpCountDelta, second.saveJumpRopeUserInfo.totalJumpTimeDelta], [5, 0.5]);
});
