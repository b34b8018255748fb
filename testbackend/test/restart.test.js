'use strict';
// A restarted server keeps what it stored; the shared instance that testbackend/start runs
// answers with the settings of its env file. The restarts use a server process of their own.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { APP_ID, BackendClient, createWorld } = require('./helpers');

const SERVER = path.join(__dirname, '..', 'src', 'server.js');
const ENV_FILE = path.join(process.env.JH_TB_OUT || path.join(__dirname, '..', '..', 'build', 'testbackend'), 'env');

// Starts the server's own entry point; resolves with the process and its address.
function spawnServer(world) {
  const child = spawn(process.execPath, [SERVER], {
    env: { ...process.env, JH_TB_PORT: '0', JH_TB_APP_ID: APP_ID, JH_TB_FILES_DIR: world.filesDir,
      JH_TB_PG_DATABASE: world.database },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /listening on (\S+)/.exec(output);
      if (match) resolve({ child, url: match[1] });
    });
    child.stderr.on('data', (chunk) => {
      output += chunk;
    });
    child.on('exit', (code) => reject(new Error(`server ended (${code}): ${output}`)));
  });
}

function end(child, signal) {
  return new Promise((resolve) => {
    child.removeAllListeners('exit');
    child.on('exit', resolve);
    child.kill(signal);
  });
}

const RESTART_ID = '7d1e0000-0000-4000-8000-00000000beef';
let world;

test.before(async () => {
  world = await createWorld();
});

test.after(async () => {
  await world.destroy();
});

test('data, files and sessions survive a restart and a kill', async () => {
  let server = await spawnServer(world);
  const client = new BackendClient(server.url);
  const viewer = await client.logIn(RESTART_ID);
  await client.run('CreateGameSession', { input: { localId: 'r1', gameId: 'g', createdBy: { link: viewer.user.objectId } } });
  assert.equal((await client.upload('kept.txt', Buffer.from('kept'))).status, 200);

  for (const signal of ['SIGTERM', 'SIGKILL']) {
    await end(server.child, signal);
    server = await spawnServer(world);
    client.url = server.url;
    const data = await client.run('GetGameSessionByLocalId', { localId: 'r1' });
    assert.equal(data.gameSessions.edges.length, 1, signal);
    assert.equal(data.gameSessions.edges[0].node.createdBy.objectId, viewer.user.objectId, signal);
    const file = await fetch(`${server.url}/files/${APP_ID}/kept.txt`);
    assert.equal(await file.text(), 'kept', signal);
  }
  const again = await client.logIn(RESTART_ID);
  assert.equal(again.user.objectId, viewer.user.objectId);
  await end(server.child, 'SIGTERM');
});

function readEnv() {
  return Object.fromEntries(fs.readFileSync(ENV_FILE, 'utf8').trim().split('\n').map((line) => {
    const at = line.indexOf('=');
    return [line.slice(0, at), line.slice(at + 1)];
  }));
}

async function graphql(url, appId, query, variables, sessionToken) {
  const headers = { 'Content-Type': 'application/json', 'X-Parse-Application-Id': appId };
  if (sessionToken) headers['X-Parse-Session-Token'] = sessionToken;
  const reply = await fetch(url, {
    method: 'POST',
    headers,
    body: JSON.stringify({ query, variables }),
  });
  return { status: reply.status, json: await reply.json() };
}

test('the shared instance answers with the settings of its env file', async () => {
  const env = readEnv();
  const health = await fetch(`${env.JH_TEST_BACKEND_ADMIN_URL}/health`);
  assert.equal(health.status, 200);
  assert.equal((await health.json()).appId, env.JH_TEST_BACKEND_APP_ID);
  const reply = await fetch(env.JH_TEST_BACKEND_URL, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Parse-Application-Id': env.JH_TEST_BACKEND_APP_ID },
    body: JSON.stringify({ query: '{ health }' }),
  });
  assert.deepEqual(await reply.json(), { data: { health: true } });
});

// Parse Server as testbackend/start runs it: the client's "DateTime" in place of Parse's "Date",
// the cloud root fields resolved by cloud functions, the callCloudCode functions.
test('the shared Parse Server serves the schema the client expects', async () => {
  const env = readEnv();
  const url = env.JH_PARSE_BACKEND_URL;
  const appId = env.JH_PARSE_BACKEND_APP_ID;
  const health = await fetch(`${env.JH_PARSE_BACKEND_ADMIN_URL}/health`);
  assert.equal(health.status, 200);
  assert.equal((await health.json()).backend, 'parse');

  const dates = await graphql(url, appId,
    'query Q($since: DateTime) { gameSessions(where: { startAt: { greaterThan: $since } }) { count } }',
    { since: '2026-01-01T00:00:00.000Z' });
  assert.equal(dates.status, 200, JSON.stringify(dates.json));
  assert.equal(typeof dates.json.data.gameSessions.count, 'number');
  const oldName = await graphql(url, appId, 'query Q($since: Date) { health }', { since: null });
  assert.equal(oldName.status, 400);

  // A game id of this run alone: the shared instance keeps its data from one run to the next.
  const gameId = `EngagedGame-${crypto.randomUUID()}`;
  const login = await graphql(url, appId,
    'mutation L($a: Object!) { logInWith(input: { authData: $a }) { viewer { sessionToken user { objectId } } } }',
    { a: { anonymous: { id: crypto.randomUUID() } } });
  const { sessionToken, user } = login.json.data.logInWith.viewer;
  const created = await graphql(url, appId,
    'mutation C($f: CreateGameSessionFieldsInput) { createGameSession(input: { fields: $f }) { gameSession { objectId } } }',
    { f: { localId: 'engaged-1', gameId, startAt: '2026-03-01T10:00:00.000Z', hasVideo: true,
      createdBy: { link: user.objectId } } }, sessionToken);
  assert.equal(created.status, 200, JSON.stringify(created.json));
  const root = await graphql(url, appId,
    'query Q($g: String) { getEngagedUsers(gameId: $g, since: 0, until: 2000000000, limit: 3) { userId gameId numberOfRecordings } }',
    { g: gameId });
  assert.equal(root.status, 200, JSON.stringify(root.json));
  assert.deepEqual(root.json.data.getEngagedUsers.find((row) => row.userId === user.objectId),
    { userId: user.objectId, gameId, numberOfRecordings: 1 });

  const cloud = await graphql(url, appId,
    'mutation { callCloudCode(input: { functionName: GetSessionVideoUrl, params: { localId: "x" } }) { result } }');
  assert.deepEqual(cloud.json.data.callCloudCode.result,
    { downloadUrl: `${env.JH_PARSE_BACKEND_SERVER_URL}/files/${appId}/Sessions_x_720p.mp4` });
});
