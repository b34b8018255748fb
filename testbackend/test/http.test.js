'use strict';
// Parse conventions at the HTTP level: the application id, session tokens, login and logout,
// and clear errors for bad requests.

const test = require('node:test');
const assert = require('node:assert/strict');
const { APP_ID, createWorld, startBackend } = require('./helpers');

let world;
let running;

test.before(async () => {
  world = await createWorld();
  running = await startBackend(world);
});

test.after(async () => {
  await running.backend.stop();
  await world.destroy();
});

const HEALTH = JSON.stringify({ query: 'query H { health }' });

test('every request needs the application id', async () => {
  const { client } = running;
  const cases = [
    ['missing', { 'Content-Type': 'application/json' }],
    ['wrong', { 'Content-Type': 'application/json', 'X-Parse-Application-Id': 'other' }],
    ['other case', { 'Content-Type': 'application/json', 'X-Parse-Application-Id': APP_ID.toUpperCase() }],
  ];
  for (const [name, headers] of cases) {
    const reply = await client.post(HEALTH, headers);
    assert.equal(reply.status, 403, name);
    assert.equal(reply.text, '{"error":"unauthorized"}', name);
  }
  const ok = await client.post(HEALTH);
  assert.equal(ok.status, 200);
  assert.deepEqual(ok.json, { data: { health: true } });
});

test('an unknown session token is refused', async () => {
  const { client } = running;
  for (const token of ['r:unknown', '']) {
    const reply = await client.post(HEALTH, client.headers({ 'X-Parse-Session-Token': token }));
    assert.equal(reply.status, 400, JSON.stringify(token));
    assert.equal(reply.text, '{"code":209,"error":"Invalid session token"}');
  }
});

test('anonymous login creates a user once per id and logout ends the session', async () => {
  const { client } = running;
  const anonymousId = '2b3c4d5e-0000-4000-8000-0000000000aa';
  const first = await client.logIn(anonymousId);
  assert.match(first.sessionToken, /^r:[0-9a-f]{32}$/);
  assert.equal(first.user.__typename, 'User');
  assert.equal(first.user.id, Buffer.from(`_User:${first.user.objectId}`).toString('base64'));
  assert.ok(first.user.username.length > 0);
  assert.ok(!Number.isNaN(Date.parse(first.user.createdAt)));

  const viewer = await client.post(JSON.stringify({ query: '{ viewer { user { objectId } } }' }));
  assert.equal(viewer.json.data.viewer.user.objectId, first.user.objectId);

  client.token = null;
  const again = await client.logIn(anonymousId);
  assert.equal(again.user.objectId, first.user.objectId);
  assert.notEqual(again.sessionToken, first.sessionToken);
  const other = await client.logIn();
  assert.notEqual(other.user.objectId, first.user.objectId);

  const out = await client.run('LogOut', {});
  assert.deepEqual(out, { logOut: { __typename: 'LogOutPayload', clientMutationId: 'logOut' } });
  const after = await client.post(HEALTH);
  assert.equal(after.status, 400);
  assert.equal(after.json.code, 209);
  client.token = again.sessionToken;
  assert.equal((await client.post(HEALTH)).status, 200);
  client.token = null;
});

test('logins other than anonymous ones and logout without a session are refused', async () => {
  const { client } = running;
  const facebook = await client.run('LogInAnonymously', { authData: { facebook: { id: 'x' } } }, { allowErrors: true });
  assert.equal(facebook.status, 200);
  assert.equal(facebook.json.errors[0].extensions.code, 252);
  const noId = await client.run('LogInAnonymously', { authData: { anonymous: {} } }, { allowErrors: true });
  assert.equal(noId.json.errors[0].extensions.code, 101);
  const logout = await client.run('LogOut', {}, { allowErrors: true });
  assert.equal(logout.json.errors[0].message, 'Invalid session token');
});

test('bad requests get clear errors', async () => {
  const { client } = running;
  const cases = [
    ['malformed JSON', '{"query": ', 400, /Malformed JSON body/],
    ['not an object', '[1, 2]', 400, /JSON object with the text member "query"/],
    ['no query', '{"variables": {}}', 400, /"query"/],
    ['variables not an object', '{"query": "{ health }", "variables": [1]}', 400, /"variables" must be a JSON object/],
    ['syntax error', '{"query": "query {"}', 400, /Syntax Error/],
    ['unknown field', '{"query": "{ nothing }"}', 400, /Cannot query field "nothing"/],
    ['unknown operation', '{"query": "query A { health }", "operationName": "B"}', 400, /Unknown operation named "B"/],
    ['bad variable', JSON.stringify({ query: 'query Q($d: DateTime!) { gameSessions(where: { startAt: { lessThan: $d } }) { count } }', variables: { d: 'soon' } }), 400, /not an ISO 8601 date/],
    ['unsupported root field', '{"query": "{ node { id } }"}', 200, /"node" is not supported/],
  ];
  for (const [name, body, status, pattern] of cases) {
    const reply = await client.post(body);
    assert.equal(reply.status, status, `${name}: ${reply.text}`);
    assert.match(reply.json.errors[0].message, pattern, name);
  }
  const get = await fetch(`${running.url}/graphql`, { headers: client.headers() });
  assert.equal(get.status, 405);
  const unknownPath = await fetch(`${running.url}/parse/classes`);
  assert.equal(unknownPath.status, 404);
  const tooLong = await startBackendWithLimit();
  try {
    const big = JSON.stringify({ query: `{ health } # ${'x'.repeat(2048)}` });
    const reply = await tooLong.client.post(big);
    assert.equal(reply.status, 413);
    assert.equal((await tooLong.client.post(HEALTH)).status, 200);
  } finally {
    await tooLong.backend.stop();
  }
});

function startBackendWithLimit() {
  return startBackend(world, { JH_TB_MAX_JSON_BYTES: '1024' });
}
