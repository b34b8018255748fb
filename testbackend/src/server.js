'use strict';
// The test backend: GraphQL over HTTP with Parse conventions, data in PostgreSQL, files in one
// folder, test hooks on a loopback-only admin route.
//
// Settings (environment):
//   JH_TB_HOST (127.0.0.1), JH_TB_PORT (21337; 0 picks a free port), JH_TB_APP_ID (jhtest),
//   JH_TB_PUBLIC_URL (http://HOST:PORT), JH_TB_FILES_DIR (build/testbackend/files),
//   JH_TB_MAX_UPLOAD_BYTES (67108864), JH_TB_MAX_JSON_BYTES (4194304),
//   JH_TB_PG_HOST (127.0.0.1), JH_TB_PG_PORT (25432), JH_TB_PG_DATABASE (jollyhop), JH_TB_PG_USER (postgres).
// Prints "testbackend: listening on <url>" once it accepts requests.

const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const { parse, validate, execute } = require('graphql');
const { Api } = require('./api');
const { Store } = require('./store');
const { FileStore } = require('./files');
const { Hooks } = require('./hooks');
const { parseMultipart, graphqlRequestFromParts, RequestError } = require('./multipart');
const {
  sendJson, readRequestBody, listen, operationNameOf, answerFault, alterResult, handleAdmin, runMain,
} = require('./admin');

const REPO_ROOT = path.resolve(__dirname, '..', '..');

function settings(env) {
  const host = env.JH_TB_HOST || '127.0.0.1';
  return {
    host,
    port: env.JH_TB_PORT === undefined ? 21337 : Number(env.JH_TB_PORT),
    appId: env.JH_TB_APP_ID || 'jhtest',
    publicUrl: env.JH_TB_PUBLIC_URL || '',
    filesDir: env.JH_TB_FILES_DIR || path.join(REPO_ROOT, 'build', 'testbackend', 'files'),
    maxUploadBytes: Number(env.JH_TB_MAX_UPLOAD_BYTES || 64 * 1024 * 1024),
    maxJsonBytes: Number(env.JH_TB_MAX_JSON_BYTES || 4 * 1024 * 1024),
    database: {
      host: env.JH_TB_PG_HOST || '127.0.0.1',
      port: Number(env.JH_TB_PG_PORT || 25432),
      database: env.JH_TB_PG_DATABASE || 'jollyhop',
      user: env.JH_TB_PG_USER || 'postgres',
    },
  };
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
    await listen(this.server, this.config.port, this.config.host);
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
    const received = await readRequestBody(req, res, this.hooks, this.config, ['POST']);
    if (!received) return undefined;
    const { body, contentType, multipart } = received;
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
    if (await answerFault(res, fault)) return undefined;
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
    alterResult(reply, fault);
    // A request that could not run at all (unknown operation, bad variables) has no data.
    return sendJson(res, reply.data === undefined ? 400 : 200, reply);
  }

  handleAdmin(req, res, url) {
    return handleAdmin(req, res, url, {
      hooks: this.hooks,
      maxJsonBytes: this.config.maxJsonBytes,
      health: () => ({ status: 200, body: { ok: true, appId: this.config.appId, url: this.url } }),
      routes: {
        'DELETE /admin/data': async () => {
          await this.store.clear();
          await this.files.clear();
        },
      },
    });
  }
}

if (require.main === module) runMain('testbackend', () => new TestBackend(settings(process.env)));

module.exports = { TestBackend, settings };
