'use strict';
// The multipart upload, then GET and HEAD of the stored file under its exact name.

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { APP_ID, createWorld, startBackend } = require('./helpers');

let world;
let running;

test.before(async () => {
  world = await createWorld();
  running = await startBackend(world, { JH_TB_MAX_UPLOAD_BYTES: '4096' });
  await running.client.logIn();
});

test.after(async () => {
  await running.backend.stop();
  await world.destroy();
});

test('an uploaded file is stored and served under its exact name', async () => {
  const { client, url } = running;
  const data = crypto.randomBytes(3000);
  const name = 'Sessions_local_Ab12_720p.mp4';
  const reply = await client.upload(name, data);
  assert.equal(reply.status, 200, reply.text);
  const fileUrl = `${url}/files/${APP_ID}/${name}`;
  assert.deepEqual(reply.json, { data: { createFile: { fileInfo: { name, url: fileUrl } } } });
  assert.deepEqual(fs.readdirSync(world.filesDir), [name]);

  const get = await fetch(fileUrl);
  assert.equal(get.status, 200);
  assert.equal(get.headers.get('content-type'), 'video/mp4');
  assert.ok(Buffer.from(await get.arrayBuffer()).equals(data));
  const head = await fetch(fileUrl, { method: 'HEAD' });
  assert.equal(head.status, 200);
  assert.equal(head.headers.get('content-length'), String(data.length));
  assert.equal((await head.arrayBuffer()).byteLength, 0);

  // The same name again replaces the file.
  const second = Buffer.from('second');
  assert.equal((await client.upload(name, second)).status, 200);
  assert.equal(Buffer.from(await (await fetch(fileUrl)).arrayBuffer()).toString(), 'second');
});

test('the request log holds the parts in the order the client sent them', async () => {
  const { client } = running;
  await client.admin('DELETE', 'requests');
  await client.upload('log.txt', Buffer.from('hello'));
  const { json } = await client.admin('GET', 'requests');
  assert.equal(json.requests.length, 1);
  const entry = json.requests[0];
  assert.equal(entry.headers['x-parse-application-id'], APP_ID);
  assert.equal(entry.headers['x-parse-session-token'], client.token);
  assert.deepEqual(entry.parts.map((p) => p.name), ['operations', 'map', '0']);
  assert.equal(entry.parts[0].text, fs.readFileSync(path.join(__dirname, 'fixtures', 'plain', 'operations.json'), 'utf8'));
  assert.equal(entry.parts[1].text, '{ "0": ["variables.file"] }');
  assert.equal(entry.parts[2].filename, 'log.txt');
  assert.equal(entry.parts[2].size, 5);
  assert.ok(Buffer.from(entry.body, 'base64').includes(Buffer.from('hello')));
});

test('unsafe names, oversized files and broken multipart bodies are refused', async () => {
  const { client, url } = running;
  for (const name of ['../escape.txt', 'a/b.txt', 'a\\b.txt', '..', '.']) {
    const reply = await client.upload(name, Buffer.from('x'));
    assert.ok(reply.json.errors, `${name}: ${reply.text}`);
    assert.equal(reply.json.errors[0].extensions.code, 122, name);
  }
  const large = await client.upload('large.bin', crypto.randomBytes(4097));
  assert.match(large.json.errors[0].message, /larger than the limit of 4096 bytes/);
  const huge = await client.upload('huge.bin', Buffer.alloc(4096 + 1024 * 1024 + 1));
  assert.equal(huge.status, 413);
  const cases = [
    ['operations not JSON', { operations: '{ "query": ', map: '{}' }, /Malformed JSON in the "operations" part/],
    ['map names a missing path', { map: '{ "0": ["variables.other.deep"] }' }, /which the operations do not hold/],
    ['map names a missing part', { map: '{ "7": ["variables.file"] }' }, /file part "7"/],
    ['map reaches an inherited member', { map: '{ "0": ["constructor.prototype.toString"] }' }, /which the operations do not hold/],
    ['map reaches the prototype', { map: '{ "0": ["__proto__.polluted"] }' }, /which the operations do not hold/],
  ];
  for (const [name, parts, pattern] of cases) {
    const reply = await client.upload('x.txt', Buffer.from('x'), parts);
    assert.equal(reply.status, 400, `${name}: ${reply.text}`);
    assert.match(reply.json.errors[0].message, pattern, name);
  }
  assert.equal(typeof Object.prototype.toString, 'function');
  assert.equal({}.polluted, undefined);
  const form = new FormData();
  form.append('map', '{ "0": ["variables.file"] }');
  form.append('operations', fs.readFileSync(path.join(__dirname, 'fixtures', 'plain', 'operations.json'), 'utf8'));
  form.append('0', new Blob([Buffer.from('x')]), 'x.txt');
  const mapFirst = await fetch(`${url}/graphql`, { method: 'POST', headers: client.headers(), body: form });
  assert.equal(mapFirst.status, 400);
  assert.match((await mapFirst.json()).errors[0].message, /begins with the parts "operations" and "map"/);

  const listed = fs.readdirSync(world.filesDir).sort();
  assert.ok(!listed.some((n) => ['escape.txt', 'b.txt', 'large.bin', 'huge.bin', 'x.txt'].includes(n)), String(listed));
  assert.ok(!fs.existsSync(path.join(path.dirname(world.filesDir), 'escape.txt')));

  const notUpload = await client.post(JSON.stringify({ query: 'mutation { createFile(input: { upload: "x" }) { fileInfo { name } } }' }));
  assert.match(notUpload.json.errors[0].message, /file part of a multipart request/);
});

test('files are served only under the application id and plain names', async () => {
  const { url } = running;
  const cases = [
    [`/files/other/log.txt`, 404],
    [`/files/${APP_ID}/missing.txt`, 404],
    [`/files/${APP_ID}/..%2Fescape.txt`, 404],
    [`/files/${APP_ID}/%E0%A4%A`, 400],
    [`/files/${APP_ID}/a/log.txt`, 404],
  ];
  for (const [route, status] of cases) {
    const reply = await fetch(`${url}${route}`);
    assert.equal(reply.status, status, route);
  }
  assert.equal((await fetch(`${url}/files/${APP_ID}/log.txt`, { method: 'DELETE' })).status, 405);
});
