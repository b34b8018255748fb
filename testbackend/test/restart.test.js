'use strict';
// A restarted server keeps what it stored; the shared instance that testbackend/start runs
// answers with the settings of its env file. The restarts use a server process of their own.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { APP_ID, BackendClient, createWorld } = require('./helpers');

const SERVER = path.join(__dirname, '..', 'src', 'server.js');
const ENV_FILE = path.join(__dirname, '..', '..', 'build', 'testbackend', 'env');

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

test('the shared instance answers with the settings of its env file', async () => {
  const env = Object.fromEntries(fs.readFileSync(ENV_FILE, 'utf8').trim().split('\n').map((line) => {
    const at = line.indexOf('=');
    return [line.slice(0, at), line.slice(at + 1)];
  }));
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
