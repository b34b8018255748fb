'use strict';
// The test backend: GraphQL over HTTP with Parse conventions, data in PostgreSQL, files in one
// folder, test hooks on a loopback-only admin route.
//
// Settings (environment):
//   JH_TB_HOST (127.0.0.1), JH_TB_PORT (51337; 0 picks a free port), JH_TB_APP_ID (jhtest),
//   JH_TB_PUBLIC_URL (http://HOST:PORT), JH_TB_FILES_DIR (build/testbackend/files),
//   JH_TB_MAX_UPLOAD_BYTES (67108864), JH_TB_MAX_JSON_BYTES (4194304),
//   JH_TB_PG_HOST (127.0.0.1), JH_TB_PG_PORT (55432), JH_TB_PG_DATABASE (jollyhop), JH_TB_PG_USER (postgres).
// Prints "testbackend: listening on <url>" once it accepts requests.

const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const { parse, validate, execute, Kind } = require('graphql');
const { Api } = require('./api');
const { Store } = require('./store');
const { FileStore } = require('./files');
const { Hooks } = require('./hooks');
const { parseMultipart, graphqlRequestFromParts, RequestError } = require('./multipart');

const REPO_ROOT = path.resolve(__dirname, '..', '..');

function settings(env) {
  const host = env.JH_TB_HOST || '127.0.0.1';
  return {
    host,
    port: env.JH_TB_PORT === undefined ? 51337 : Number(env.JH_TB_PORT),
    appId: env.JH_TB_APP_ID || 'jhtest',
    publicUrl: env.JH_TB_PUBLIC_URL || '',
    filesDir: env.JH_TB_FILES_DIR || path.join(REPO_ROOT, 'build', 'testbackend', 'files'),
    maxUploadBytes: Number(env.JH_TB_MAX_UPLOAD_BYTES || 64 * 1024 * 1024),
    maxJsonBytes: Number(env.JH_TB_MAX_JSON_BYTES || 4 * 1024 * 1024),
    database: {
      host: env.JH_TB_PG_HOST || '127.0.0.1',
      port: Number(env.JH_TB_PG_PORT || 55432),
      database: env.JH_TB_PG_DATABASE || 'jollyhop',
      user: env.JH_TB_PG_USER || 'postgres',
    },
  };
}

function isLoopback(address) {
  return typeof address === 'string'
    && (address.startsWith('127.') || address === '::1' || address.startsWith('::ffff:127.'));
}

function sendJson(res, status, value) {
  const body = Buffer.from(JSON.stringify(value));
  res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': body.length });
  res.end(body);
}

// The body, or null when it passed `limit` (what came past the limit is read and dropped).
function readBody(req, limit) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    let over = false;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) over = true;
      if (!over) chunks.push(chunk);
      if (size > limit * 4 + 1024 * 1024) req.destroy();
    });
    req.on('end', () => resolve(over ? null : Buffer.concat(chunks)));
    // A body far past the limit is cut off; the request then ends without 'end'.
    req.on('close', () => resolve(null));
    req.on('error', reject);
  });
}

function operationNameOf(request, document) {
  if (typeof request.operationName === 'string' && request.operationName) return request.operationName;
  const operation = document && document.definitions.find((d) => d.kind === Kind.OPERATION_DEFINITION);
  return operation && operation.name ? operation.name.value : '';
}

function replaceTypenames(value, typename) {
  if (Array.isArray(value)) return value.map((v) => replaceTypenames(v, typename));
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = k === '__typename' ? typename : replaceTypenames(v, typename);
    return out;
  }
  return value;
}

function delay(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

class TestBackend {
  constructor(config) {
    this.config = config;
    this.api = new Api();
    this.store = new Store(config.database);
    this.files = new FileStore(config.filesDir, config.maxUploadBytes);
    this.hooks = new Hooks();
    this.server = http.createServer((req, res) => {
      this.handle(req, res).catch((error) => {
        console.error(`testbackend: ${req.method} ${req.url} failed: ${error.stack || error}`);
        if (!res.headersSent) sendJson(res, 500, { error: 'internal error' });
        else res.destroy();
      });
    });
  }

  async start() {
    await this.store.init();
    await new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.config.port, this.config.host, resolve);
    });
    const { port } = this.server.address();
    this.url = `http://${this.config.host}:${port}`;
    this.publicUrl = this.config.publicUrl || this.url;
    return this.url;
  }

  async stop() {
    await new Promise((resolve) => this.server.close(resolve));
    await this.store.close();
  }

  fileUrl(name) {
    return `${this.publicUrl}/files/${encodeURIComponent(this.config.appId)}/${encodeURIComponent(name)}`;
  }

  async handle(req, res) {
    const url = new URL(req.url, 'http://localhost');
    if (url.pathname === '/admin' || url.pathname.startsWith('/admin/')) return this.handleAdmin(req, res, url);
    if (url.pathname === '/graphql') return this.handleGraphql(req, res);
    if (url.pathname.startsWith('/files/')) return this.handleFile(req, res, url);
    this.hooks.logRequest(req, null, null);
    return sendJson(res, 404, { error: 'not found' });
  }

  async handleFile(req, res, url) {
    this.hooks.logRequest(req, null, null);
    if (req.method !== 'GET' && req.method !== 'HEAD') return sendJson(res, 405, { error: 'method not allowed' });
    const segments = url.pathname.split('/');
    if (segments.length !== 4) return sendJson(res, 404, { error: 'not found' });
    let appId;
    let name;
    try {
      appId = decodeURIComponent(segments[2]);
      name = decodeURIComponent(segments[3]);
    } catch {
      return sendJson(res, 400, { error: 'malformed file address' });
    }
    if (appId !== this.config.appId) return sendJson(res, 404, { error: 'not found' });
    const file = await this.files.stat(name);
    if (!file) return sendJson(res, 404, { error: 'not found' });
    res.writeHead(200, { 'Content-Type': file.contentType, 'Content-Length': file.size });
    if (req.method === 'HEAD') return res.end();
    await new Promise((resolve) => {
      const stream = fs.createReadStream(file.path);
      stream.on('error', () => {
        res.destroy();
        resolve();
      });
      stream.on('end', resolve);
      res.on('close', () => {
        stream.destroy();
        resolve();
      });
      stream.pipe(res);
    });
  }

  async handleGraphql(req, res) {
    const contentType = String(req.headers['content-type'] || '');
    const multipart = contentType.toLowerCase().startsWith('multipart/form-data');
    const limit = multipart ? this.config.maxUploadBytes + 1024 * 1024 : this.config.maxJsonBytes;
    const body = req.method === 'POST' ? await readBody(req, limit) : Buffer.alloc(0);
    if (body === null) {
      this.hooks.logRequest(req, null, null).truncated = true;
      return sendJson(res, 413, { errors: [{ message: `The request body is larger than the limit of ${limit} bytes.` }] });
    }
    let parts = null;
    let partsError = null;
    if (multipart) {
      try {
        parts = parseMultipart(body, contentType);
      } catch (error) {
        partsError = error;
      }
    }
    this.hooks.logRequest(req, body, parts);

    if (req.headers['x-parse-application-id'] !== this.config.appId) {
      return sendJson(res, 403, { error: 'unauthorized' });
    }
    if (req.method !== 'POST') return sendJson(res, 405, { errors: [{ message: 'GraphQL requests are POSTed.' }] });
    const context = { store: this.store, files: this.files, hooks: this.hooks, cache: new Map(),
      fileUrl: (name) => this.fileUrl(name), user: null, sessionToken: null };
    const token = req.headers['x-parse-session-token'];
    if (token !== undefined) {
      const userId = await this.store.sessionUser(String(token));
      const user = userId && await this.store.get('_User', userId);
      if (!user) return sendJson(res, 400, { code: 209, error: 'Invalid session token' });
      context.user = user;
      context.sessionToken = String(token);
    }

    let request;
    try {
      if (partsError) throw partsError;
      if (multipart) {
        request = graphqlRequestFromParts(parts);
      } else {
        try {
          request = JSON.parse(body.toString('utf8'));
        } catch (error) {
          throw new RequestError(400, `Malformed JSON body: ${error.message}`);
        }
      }
      if (request === null || typeof request !== 'object' || typeof request.query !== 'string') {
        throw new RequestError(400, 'A GraphQL request is a JSON object with the text member "query".');
      }
      if (request.variables !== undefined && request.variables !== null
        && (typeof request.variables !== 'object' || Array.isArray(request.variables))) {
        throw new RequestError(400, '"variables" must be a JSON object.');
      }
    } catch (error) {
      if (!(error instanceof RequestError)) throw error;
      return sendJson(res, error.status, { errors: [{ message: error.message }] });
    }

    let document;
    try {
      document = parse(request.query);
    } catch (error) {
      return sendJson(res, 400, { errors: [error.toJSON ? error.toJSON() : { message: error.message }] });
    }
    const fault = this.hooks.takeFault(operationNameOf(request, document));
    if (fault) {
      const message = fault.message || `Fault "${fault.fault}" switched on for this operation.`;
      if (fault.fault === 'http500') return sendJson(res, 500, { error: message });
      if (fault.fault === 'reply') return sendJson(res, fault.status || 200, fault.body);
      if (fault.fault === 'errors') return sendJson(res, 200, { errors: [{ message }] });
      if (fault.fault === 'malformedBody') {
        res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
        return res.end('{"data": {"truncated');
      }
      if (fault.fault === 'slow') await delay(fault.delayMs === undefined ? 2000 : fault.delayMs);
    }
    const validationErrors = validate(this.api.schema, document);
    if (validationErrors.length) return sendJson(res, 400, { errors: validationErrors.map((e) => e.toJSON()) });
    const result = await execute({
      schema: this.api.schema,
      document,
      variableValues: request.variables || {},
      operationName: typeof request.operationName === 'string' && request.operationName ? request.operationName : undefined,
      contextValue: context,
    });
    const reply = { ...result };
    if (reply.errors) reply.errors = reply.errors.map((e) => e.toJSON());
    if (fault && fault.fault === 'errorsWithData') {
      reply.errors = [...(reply.errors || []), { message: fault.message || 'Fault "errorsWithData" switched on.' }];
    }
    if (fault && fault.fault === 'wrongTypename' && reply.data) {
      reply.data = replaceTypenames(reply.data, fault.typename || 'WrongTypename');
    }
    // A request that could not run at all (unknown operation, bad variables) has no data.
    return sendJson(res, reply.data === undefined ? 400 : 200, reply);
  }

  async handleAdmin(req, res, url) {
    if (!isLoopback(req.socket.remoteAddress)) return sendJson(res, 403, { error: 'forbidden' });
    const body = await readBody(req, this.config.maxJsonBytes);
    let entry = null;
    if (body && body.length) {
      try {
        entry = JSON.parse(body.toString('utf8'));
      } catch (error) {
        return sendJson(res, 400, { error: `Malformed JSON body: ${error.message}` });
      }
    }
    const route = `${req.method} ${url.pathname}`;
    const configure = (apply) => {
      try {
        apply(entry);
      } catch (error) {
        return sendJson(res, 400, { error: error.message });
      }
      return sendJson(res, 200, { ok: true });
    };
    switch (route) {
      case 'GET /admin/health':
        return sendJson(res, 200, { ok: true, appId: this.config.appId, url: this.url });
      case 'GET /admin/requests':
        return sendJson(res, 200, { requests: this.hooks.requests });
      case 'DELETE /admin/requests':
        this.hooks.requests = [];
        return sendJson(res, 200, { ok: true });
      case 'POST /admin/faults':
        return configure((s) => this.hooks.setFault(s));
      case 'DELETE /admin/faults':
        this.hooks.clearFaults();
        return sendJson(res, 200, { ok: true });
      case 'POST /admin/cloud-results':
        return configure((s) => this.hooks.setCloudResult(s));
      case 'DELETE /admin/cloud-results':
        this.hooks.cloudResults.clear();
        return sendJson(res, 200, { ok: true });
      case 'DELETE /admin/data':
        await this.store.clear();
        await this.files.clear();
        return sendJson(res, 200, { ok: true });
      default:
        return sendJson(res, 404, { error: 'unknown admin route' });
    }
  }
}

async function main() {
  const backend = new TestBackend(settings(process.env));
  process.on('unhandledRejection', (error) => console.error(`testbackend: unhandled failure: ${error}`));
  const stop = () => {
    backend.stop().finally(() => process.exit(0));
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  const url = await backend.start();
  console.log(`testbackend: listening on ${url}`);
}

if (require.main === module) {
  main().catch((error) => {
    console.error(`testbackend: could not start: ${error.stack || error}`);
    process.exit(1);
  });
}

module.exports = { TestBackend, settings, isLoopback, sendJson, readBody, operationNameOf, replaceTypenames, delay };
