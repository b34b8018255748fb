'use strict';
// Test hooks: the request log, each fault switch and the loopback-only admin route.

const test = require('node:test');
const assert = require('node:assert/strict');
const { isLoopback } = require('../src/admin');
const { createWorld, startBackend, documentText } = require('./helpers');

let world;
let running;
const OPERATION = 'GetGameSessionByLocalId';

test.before(async () => {
  world = await createWorld();
  running = await startBackend(world);
  const viewer = await running.client.logIn();
  await running.client.run('CreateGameSession',
    { input: { localId: 'h1', gameId: 'g', createdBy: { link: viewer.user.objectId } } });
});

test.after(async () => {
  await running.backend.stop();
  await world.destroy();
});

test.afterEach(async () => {
  await running.client.admin('DELETE', 'faults');
});

function send() {
  return running.client.post(JSON.stringify({ query: documentText(OPERATION), operationName: OPERATION,
    variables: { localId: 'h1' } }));
}

async function setFault(entry) {
  const reply = await running.client.admin('POST', 'faults', { operation: OPERATION, ...entry });
  assert.equal(reply.status, 200, JSON.stringify(reply.json));
}

test('each fault switch shapes the reply of its operation', async () => {
  const normal = await send();
  assert.equal(normal.status, 200);
  const cases = [
    ['http500', {}, (r) => {
      assert.equal(r.status, 500);
      assert.deepEqual(r.json, { error: 'boom' });
    }],
    ['errors', {}, (r) => {
      assert.equal(r.status, 200);
      assert.deepEqual(r.json, { errors: [{ message: 'boom' }] });
    }],
    ['errorsWithData', {}, (r) => {
      assert.equal(r.status, 200);
      assert.deepEqual(r.json.data, normal.json.data);
      assert.deepEqual(r.json.errors, [{ message: 'boom' }]);
    }],
    ['malformedBody', {}, (r) => {
      assert.equal(r.status, 200);
      assert.equal(r.json, undefined);
      assert.ok(r.text.startsWith('{"data"'));
    }],
    ['reply', { status: 202, body: { data: { gameSessions: { edges: null } } } }, (r) => {
      assert.equal(r.status, 202);
      assert.deepEqual(r.json, { data: { gameSessions: { edges: null } } });
    }],
    ['wrongTypename', { typename: 'Bogus' }, (r) => {
      const edge = r.json.data.gameSessions.edges[0];
      assert.equal(r.json.data.gameSessions.__typename, 'Bogus');
      assert.equal(edge.__typename, 'Bogus');
      assert.equal(edge.node.createdBy.__typename, 'Bogus');
      assert.equal(edge.node.localId, 'h1');
    }],
  ];
  for (const [fault, extra, check] of cases) {
    await setFault({ fault, message: 'boom', ...extra });
    check(await send());
    // Other operations are untouched.
    const other = await running.client.post(JSON.stringify({ query: 'query Other { health }' }));
    assert.deepEqual(other.json, { data: { health: true } }, fault);
    await running.client.admin('DELETE', 'faults');
    assert.deepEqual((await send()).json, normal.json, `${fault} cleared`);
  }
});

test('a slow reply comes after a later quick one', async () => {
  await setFault({ fault: 'slow', delayMs: 2000 });
  const order = [];
  const slow = send().then((r) => {
    order.push('slow');
    return r;
  });
  const quick = running.client.post(JSON.stringify({ query: '{ health }' })).then(() => order.push('quick'));
  const [reply] = await Promise.all([slow, quick]);
  assert.deepEqual(order, ['quick', 'slow']);
  assert.equal(reply.json.data.gameSessions.edges[0].node.localId, 'h1');
});

test('a fault with a count ends after that many requests; names come from the document too', async () => {
  await setFault({ fault: 'http500', times: 2 });
  assert.deepEqual([(await send()).status, (await send()).status, (await send()).status], [500, 500, 200]);
  await running.client.admin('POST', 'faults', { operation: 'Unnamed', fault: 'errors' });
  const byDocument = await running.client.post(JSON.stringify({ query: 'query Unnamed { health }' }));
  assert.ok(byDocument.json.errors);
});

test('invalid fault settings are refused', async () => {
  const cases = [
    { fault: 'http500' },
    { operation: OPERATION, fault: 'explode' },
    { operation: OPERATION, fault: 'http500', times: 0 },
    { operation: OPERATION, fault: 'slow', delayMs: -5 },
  ];
  for (const entry of cases) {
    const reply = await running.client.admin('POST', 'faults', entry);
    assert.equal(reply.status, 400, JSON.stringify(entry));
  }
  const bad = await fetch(`${running.url}/admin/faults`, { method: 'POST', body: '{' });
  assert.equal(bad.status, 400);
  assert.equal((await running.client.admin('GET', 'nothing')).status, 404);
});

test('the request log keeps headers and body bytes as received', async () => {
  const { client } = running;
  await client.admin('DELETE', 'requests');
  const body = '{"query":"{ health }","extra":"\u00e9"}';
  await client.post(body, client.headers({ 'Content-Type': 'application/json', 'X-Custom': 'one' }));
  await client.post(body, { 'Content-Type': 'application/json' });
  const { json } = await client.admin('GET', 'requests');
  assert.equal(json.requests.length, 2);
  const [first, second] = json.requests;
  assert.equal(first.method, 'POST');
  assert.equal(first.url, '/graphql');
  assert.equal(first.headers['x-custom'], 'one');
  assert.equal(first.bodyText, body);
  assert.equal(Buffer.from(first.body, 'base64').toString('utf8'), body);
  assert.equal(second.headers['x-parse-application-id'], undefined);
  assert.ok(second.id > first.id);
});

test('the admin route answers loopback peers only', () => {
  const cases = [
    ['127.0.0.1', true], ['127.8.9.1', true], ['::1', true], ['::ffff:127.0.0.1', true],
    ['10.0.0.5', false], ['::ffff:192.168.1.2', false], ['fe80::1', false], [undefined, false], ['1127.0.0.1', false],
  ];
  for (const [address, expected] of cases) assert.equal(isLoopback(address), expected, String(address));
});
