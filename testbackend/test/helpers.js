'use strict';
// Test support: a backend of its own per test file, on a free port of 127.0.0.1, over a fresh
// database of the scratch cluster that testbackend/start runs. The shared instance is not touched.

const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Client } = require('pg');
const { TestBackend, settings } = require('../src/server');

const FIXTURES = path.join(__dirname, 'fixtures');
const PG = { host: '127.0.0.1', port: Number(process.env.JH_TB_PG_PORT || 25432), user: 'postgres' };
const APP_ID = 'testapp';

function documentText(name) {
  return fs.readFileSync(path.join(FIXTURES, 'documents', `${name}.graphql`), 'utf8');
}

function plainText(name) {
  return fs.readFileSync(path.join(FIXTURES, 'plain', name), 'utf8');
}

async function adminQuery(sql) {
  const client = new Client({ ...PG, database: 'postgres' });
  await client.connect();
  try {
    await client.query(sql);
  } finally {
    await client.end();
  }
}

// A database and files folder that outlive one backend, so a test can restart on them.
async function createWorld() {
  const database = `jh_test_${crypto.randomBytes(6).toString('hex')}`;
  await adminQuery(`CREATE DATABASE ${database}`);
  const filesDir = fs.mkdtempSync(path.join(os.tmpdir(), 'jh-testbackend-'));
  return {
    database,
    filesDir,
    async destroy() {
      await adminQuery(`DROP DATABASE IF EXISTS ${database} WITH (FORCE)`);
      fs.rmSync(filesDir, { recursive: true, force: true });
    },
  };
}

async function startBackend(world, overrides = {}) {
  const config = settings({
    JH_TB_PORT: '0', JH_TB_APP_ID: APP_ID, JH_TB_FILES_DIR: world.filesDir,
    JH_TB_PG_PORT: String(PG.port), JH_TB_PG_DATABASE: world.database, ...overrides,
  });
  const backend = new TestBackend(config);
  const url = await backend.start();
  return { backend, url, client: new BackendClient(url) };
}

class BackendClient {
  constructor(url) {
    this.url = url;
    this.token = null;
  }

  headers(extra = {}) {
    const headers = { 'X-Parse-Application-Id': APP_ID, ...extra };
    if (this.token) headers['X-Parse-Session-Token'] = this.token;
    return headers;
  }

  async post(body, headers = this.headers({ 'Content-Type': 'application/json' })) {
    const response = await fetch(`${this.url}/graphql`, { method: 'POST', headers, body });
    const text = await response.text();
    let json;
    try {
      json = JSON.parse(text);
    } catch {
      json = undefined;
    }
    return { status: response.status, text, json };
  }

  // Sends one of the client's documents; fails the test on an HTTP error or GraphQL errors
  // unless `allowErrors`.
  async run(name, variables, { allowErrors = false, text = documentText(name) } = {}) {
    const reply = await this.post(JSON.stringify({ query: text, operationName: name, variables }));
    if (!allowErrors && (reply.status !== 200 || reply.json.errors)) {
      throw new Error(`${name} failed: ${reply.status} ${reply.text}`);
    }
    return allowErrors ? reply : reply.json.data;
  }

  async logIn(anonymousId = crypto.randomUUID()) {
    const data = await this.run('LogInAnonymously', { authData: { anonymous: { id: anonymousId } } });
    this.token = data.logInWith.viewer.sessionToken;
    return data.logInWith.viewer;
  }

  async admin(method, route, body) {
    const response = await fetch(`${this.url}/admin/${route}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: response.status, json: await response.json() };
  }

  // The upload as the client sends it: parts "operations", "map" and "0".
  async upload(filename, data, { operations = plainText('operations.json'), map = plainText('map.json') } = {}) {
    const form = new FormData();
    form.append('operations', operations);
    form.append('map', map);
    form.append('0', new Blob([data]), filename);
    const response = await fetch(`${this.url}/graphql`, { method: 'POST', headers: this.headers(), body: form });
    const text = await response.text();
    let json;
    try {
      json = JSON.parse(text);
    } catch {
      json = undefined;
    }
    return { status: response.status, json, text };
  }
}

// A game session's fields as the client's CreateGameSession sends them.
function sessionFields(userId, fields) {
  return { createdBy: { link: userId }, hasVideo: true, ...fields };
}

module.exports = { BackendClient, APP_ID, FIXTURES, documentText, plainText, createWorld, startBackend, sessionFields };
