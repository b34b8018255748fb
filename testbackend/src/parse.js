'use strict';
// Parse Server on PostgreSQL, behind a thin front of our own. The front serves the admin routes
// of the test backend (request log, fault switches, canned cloud answers) and passes every other
// request on to Parse, which listens on a free loopback port of its own. Parse serves the classes
// of the schema table, the cloud root fields (added through its custom-schema option, resolved by
// cloud functions over the test functions of cloud.js), and its "Date" scalar under the name
// "DateTime" that the client's documents use.
//
// Settings (environment):
//   JH_TB_HOST (127.0.0.1), JH_TB_PARSE_PORT (21338; 0 picks a free port), JH_TB_APP_ID (jhtest),
//   JH_TB_PARSE_MASTER_KEY (required: no built-in key), JH_TB_PARSE_DIR (build/testbackend/parse:
//   working folder, files land in its files/), JH_TB_MAX_UPLOAD_BYTES (67108864),
//   JH_TB_MAX_JSON_BYTES (4194304), JH_TB_PG_HOST (127.0.0.1), JH_TB_PG_PORT (25432),
//   JH_TB_PARSE_DATABASE (jollyhop_parse), JH_TB_PG_USER (postgres).
// Prints "parsebackend: listening on <url>" once Parse has loaded its schema and answers.

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { createRequire } = require('node:module');
const graphql = require('graphql');
// Parse opens its log files when it is first loaded, under ./logs of whatever folder it was started
// from unless told otherwise; keep them in the working folder.
process.env.PARSE_SERVER_LOGS_FOLDER ||= path.join(
  process.env.JH_TB_PARSE_DIR || path.resolve(__dirname, '..', '..', 'build', 'testbackend', 'parse'), 'logs');
const { ParseServer, ParseGraphQLServer } = require('parse-server');
const FSFilesAdapter = require('@parse/fs-files-adapter');
const cloud = require('./cloud');
const { Hooks } = require('./hooks');
const { parseMultipart } = require('./multipart');
const {
  sendJson, readRequestBody, listen, operationNameOf, answerFault, altersResult, alterResult, handleAdmin, runMain,
} = require('./admin');

// The copies of express and the schema tools that Parse itself runs on.
const parseRequire = createRequire(require.resolve('parse-server'));
const express = parseRequire('express');
const { mergeSchemas } = parseRequire('@graphql-tools/schema');
const { mergeTypeDefs } = parseRequire('@graphql-tools/merge');
const { mapSchema, MapperKind } = parseRequire('@graphql-tools/utils');

const REPO_ROOT = path.resolve(__dirname, '..', '..');
const SCHEMA_DIR = path.join(REPO_ROOT, 'backend', 'schema');
// Fields that Parse keeps on every user itself.
const PARSE_USER_FIELDS = new Set(['username', 'password', 'email', 'emailVerified', 'authData']);
// Open to every client, as anonymous players need; the objects' own ACLs still hold, and no
// client adds fields.
const PUBLIC = { '*': true };
const CLASS_PERMISSIONS = {
  find: PUBLIC, count: PUBLIC, get: PUBLIC, create: PUBLIC, update: PUBLIC, delete: PUBLIC,
  addField: {}, protectedFields: { '*': [] },
};

function settings(env) {
  return {
    host: env.JH_TB_HOST || '127.0.0.1',
    port: env.JH_TB_PARSE_PORT === undefined ? 21338 : Number(env.JH_TB_PARSE_PORT),
    appId: env.JH_TB_APP_ID || 'jhtest',
    masterKey: env.JH_TB_PARSE_MASTER_KEY || '',
    workDir: env.JH_TB_PARSE_DIR || path.join(REPO_ROOT, 'build', 'testbackend', 'parse'),
    maxUploadBytes: Number(env.JH_TB_MAX_UPLOAD_BYTES || 64 * 1024 * 1024),
    maxJsonBytes: Number(env.JH_TB_MAX_JSON_BYTES || 4 * 1024 * 1024),
    database: {
      host: env.JH_TB_PG_HOST || '127.0.0.1',
      port: Number(env.JH_TB_PG_PORT || 25432),
      database: env.JH_TB_PARSE_DATABASE || 'jollyhop_parse',
      user: env.JH_TB_PG_USER || 'postgres',
    },
  };
}

function schemaTable() {
  return JSON.parse(fs.readFileSync(path.join(SCHEMA_DIR, 'schema-table.json'), 'utf8'));
}

// Parse class definitions of the schema table: the game classes with their fields, and the app's
// own fields of the user class. Parse's other account classes keep their built-in definitions.
function classDefinitions(table) {
  const parseClassOf = new Map(table.classes.map((c) => [c.name, c.parseClass]));
  const definitions = [];
  for (const cls of table.classes) {
    if (cls.parseClass === '_Role' || cls.parseClass === '_Session') continue;
    const fields = {};
    for (const field of cls.fields) {
      if (cls.parseClass === '_User' && PARSE_USER_FIELDS.has(field.name)) continue;
      const definition = { type: field.kind };
      if (field.kind === 'Pointer' || field.kind === 'Relation') definition.targetClass = parseClassOf.get(field.target);
      if (field.required) definition.required = true;
      fields[field.name] = definition;
    }
    definitions.push({ className: cls.parseClass, fields, classLevelPermissions: CLASS_PERMISSIONS });
  }
  return definitions;
}

// The stored objects in the plain form that cloud.js reads (as the test backend's store keeps
// them): pointers as object ids, dates as ISO texts.
class ParseStore {
  constructor(Parse, table) {
    this.Parse = Parse;
    this.classes = new Map(table.classes.map((c) => [c.parseClass, c]));
    this.parseClassOf = new Map(table.classes.map((c) => [c.name, c.parseClass]));
  }

  static plain(object) {
    const json = object.toJSON();
    for (const [key, value] of Object.entries(json)) {
      if (value && value.__type === 'Pointer') json[key] = value.objectId;
      else if (value && value.__type === 'Date') json[key] = value.iso;
    }
    return json;
  }

  async list(className) {
    const query = new this.Parse.Query(className).ascending('createdAt').limit(10000);
    return (await query.find({ useMasterKey: true })).map(ParseStore.plain);
  }

  assign(object, className, fields) {
    const kinds = new Map((this.classes.get(className) || { fields: [] }).fields.map((f) => [f.name, f]));
    for (const [key, value] of Object.entries(fields)) {
      if (['objectId', 'createdAt', 'updatedAt', 'ACL'].includes(key)) continue;
      const field = kinds.get(key);
      if (field && field.kind === 'Pointer' && typeof value === 'string') {
        const target = new this.Parse.Object(this.parseClassOf.get(field.target));
        target.id = value;
        object.set(key, target);
      } else if (field && field.kind === 'Date' && typeof value === 'string') {
        object.set(key, new Date(value));
      } else {
        object.set(key, value);
      }
    }
  }

  async insert(className, fields) {
    const object = new this.Parse.Object(className);
    this.assign(object, className, fields);
    await object.save(null, { useMasterKey: true });
    return ParseStore.plain(object);
  }

  async replace(className, stored) {
    const object = new this.Parse.Object(className);
    object.id = stored.objectId;
    this.assign(object, className, stored);
    await object.save(null, { useMasterKey: true });
  }
}

// Cloud functions: the root fields of cloud.js (named as the fields) and the callCloudCode
// functions; a canned answer of the admin route wins, as on the test backend.
function defineCloud(Parse, { hooks, store, fileUrl }) {
  const context = { store, hooks, fileUrl };
  const define = (name, implementation) => {
    Parse.Cloud.define(name, async (request) => {
      const canned = hooks.cloudResults.get(name);
      if (canned) {
        if (canned.error !== undefined) throw new Parse.Error(Parse.Error.SCRIPT_FAILED, canned.error);
        return canned.result;
      }
      try {
        const result = await implementation(request.params || {}, context);
        return result === undefined ? null : result;
      } catch (error) {
        if (!(error instanceof Parse.Error) && !error.extensions) console.error(`parsebackend: ${name}: ${error.stack}`);
        throw new Parse.Error(Parse.Error.SCRIPT_FAILED, error.message);
      }
    });
  };
  for (const [name, implementation] of Object.entries({ ...cloud.queries, ...cloud.mutations })) define(name, implementation);
  for (const [name, implementation] of Object.entries(cloud.functions)) define(name, implementation);
}

function namedTypeOf(typeNode) {
  return typeNode.kind === graphql.Kind.NAMED_TYPE ? typeNode.name.value : namedTypeOf(typeNode.type);
}

// The schema text of the cloud root fields: each field of the client's schema that cloud.js
// serves, resolved by the cloud function of its name, with the types it needs that Parse lacks.
// The client's "DateTime" is Parse's "Date" until the rename below.
function cloudRootFieldsTypeDefs(autoSchema) {
  const document = graphql.parse(fs.readFileSync(path.join(SCHEMA_DIR, 'schema.graphql'), 'utf8'));
  const definitions = new Map();
  for (const definition of document.definitions) {
    if (definition.name) definitions.set(definition.name.value, definition);
  }
  const needed = new Map();
  const need = (typeNode) => {
    const name = namedTypeOf(typeNode);
    if (name === 'DateTime' || needed.has(name) || autoSchema.getType(name)) return;
    const definition = definitions.get(name);
    if (!definition) throw new Error(`The cloud root fields need the type ${name}, which the schema lacks.`);
    needed.set(name, definition);
    for (const field of definition.fields || []) need(field.type);
  };
  const resolveDirective = { kind: graphql.Kind.DIRECTIVE, name: { kind: graphql.Kind.NAME, value: 'resolve' }, arguments: [] };
  const rootFields = (root, served) => definitions.get(root).fields
    .filter((field) => Object.prototype.hasOwnProperty.call(served, field.name.value))
    .map((field) => {
      need(field.type);
      for (const argument of field.arguments || []) need(argument.type);
      return { ...field, directives: [resolveDirective] };
    });
  const extensions = [
    { kind: graphql.Kind.OBJECT_TYPE_EXTENSION, name: { kind: graphql.Kind.NAME, value: 'Query' }, fields: rootFields('Query', cloud.queries) },
    { kind: graphql.Kind.OBJECT_TYPE_EXTENSION, name: { kind: graphql.Kind.NAME, value: 'Mutation' }, fields: rootFields('Mutation', cloud.mutations) },
  ];
  const typeDefs = { kind: graphql.Kind.DOCUMENT, definitions: [...needed.values(), ...extensions] };
  return graphql.visit(typeDefs, {
    NamedType(node) {
      return node.name.value === 'DateTime' ? { ...node, name: { ...node.name, value: 'Date' } } : undefined;
    },
  });
}

function renameDateScalar(schema) {
  return mapSchema(schema, {
    [MapperKind.SCALAR_TYPE]: (type) => (type.name === 'Date'
      ? new graphql.GraphQLScalarType({ ...type.toConfig(), name: 'DateTime' }) : type),
  });
}

// Parse's custom-schema hook: its own schema, the cloud root fields with their resolve
// directives applied, then the scalar rename.
async function customSchema({ autoSchema, directivesDefinitionsSchema, graphQLSchemaDirectives }) {
  let schema = mergeSchemas({
    schemas: [autoSchema],
    typeDefs: mergeTypeDefs([cloudRootFieldsTypeDefs(autoSchema), directivesDefinitionsSchema]),
  });
  schema = graphQLSchemaDirectives(schema);
  return renameDateScalar(schema);
}

// One request passed on to Parse; answers its status, headers and body.
function forward(target, req, body) {
  return new Promise((resolve, reject) => {
    const headers = { ...req.headers, host: `${target.host}:${target.port}`, 'content-length': String(body.length) };
    delete headers['transfer-encoding'];
    const request = http.request({ host: target.host, port: target.port, method: req.method, path: req.url, headers },
      (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
        response.on('error', reject);
      });
    request.on('error', reject);
    request.end(body);
  });
}

function sendReply(res, reply, body = reply.body) {
  const headers = { ...reply.headers, 'content-length': String(body.length) };
  delete headers['transfer-encoding'];
  delete headers.connection;
  res.writeHead(reply.status, headers);
  res.end(body);
}

// The operation a GraphQL request names, as the test backend's fault switches take it.
function operationOf(body, parts) {
  try {
    let request;
    if (parts) {
      const operations = parts.find((p) => p.name === 'operations');
      request = operations ? JSON.parse(operations.data.toString('utf8')) : null;
    } else {
      request = JSON.parse(body.toString('utf8'));
    }
    if (!request || typeof request.query !== 'string') return '';
    return operationNameOf(request, graphql.parse(request.query));
  } catch {
    return '';
  }
}

class ParseBackend {
  constructor(config) {
    if (!config.masterKey) throw new Error('JH_TB_PARSE_MASTER_KEY is not set.');
    this.config = config;
    this.hooks = new Hooks();
    this.ready = false;
  }

  async start() {
    const { config } = this;
    fs.mkdirSync(config.workDir, { recursive: true });
    // The files adapter keeps its folder relative to the working folder.
    process.chdir(config.workDir);

    this.front = http.createServer((req, res) => {
      this.handle(req, res).catch((error) => {
        console.error(`parsebackend: ${req.method} ${req.url} failed: ${error.stack || error}`);
        if (!res.headersSent) sendJson(res, 502, { error: 'the backend did not answer' });
        else res.destroy();
      });
    });
    await listen(this.front, config.port, config.host);
    this.url = `http://${config.host}:${this.front.address().port}`;

    const app = express();
    this.inner = await new Promise((resolve, reject) => {
      const server = app.listen(0, config.host, () => resolve(server));
      server.once('error', reject);
    });
    this.target = { host: config.host, port: this.inner.address().port };

    const table = schemaTable();
    const { user, host, port, database } = config.database;
    const hooks = this.hooks;
    const self = this;
    const options = {
      appId: config.appId,
      masterKey: config.masterKey,
      masterKeyIps: ['127.0.0.1', '::1'],
      databaseURI: `postgres://${encodeURIComponent(user)}@${host}:${port}/${database}`,
      serverURL: `http://${this.target.host}:${this.target.port}/parse`,
      // Cloud code reaches Parse over HTTP at serverURL: the in-process shortcut needs the express
      // app that Parse builds for itself, and this one is ours.
      directAccess: false,
      publicServerURL: `${this.url}/parse`,
      filesAdapter: new FSFilesAdapter(),
      preserveFileName: true,
      fileUpload: { enableForAnonymousUser: true, enableForAuthenticatedUser: true, enableForPublic: false },
      enforcePrivateUsers: false,
      allowClientClassCreation: false,
      maxUploadSize: `${Math.ceil(config.maxUploadBytes / (1024 * 1024))}mb`,
      schema: { definitions: classDefinitions(table), strict: false, deleteExtraFields: false, recreateModifiedFields: false, lockSchemas: false },
      cloud: (Parse) => defineCloud(Parse, { hooks, store: new ParseStore(Parse, table), fileUrl: (name) => self.fileUrl(name) }),
      graphQLSchema: customSchema,
      logsFolder: path.join(config.workDir, 'logs'),
      logLevel: 'warn',
    };
    this.parse = new ParseServer(options);
    await this.parse.start();
    app.use('/parse', this.parse.app);
    const graphQLServer = new ParseGraphQLServer(this.parse, { graphQLPath: '/graphql', graphQLCustomTypeDefs: options.graphQLSchema });
    graphQLServer.applyGraphQL(app);
    // Loads the schema once now, so that a broken schema stops the start instead of a request.
    await graphQLServer.parseGraphQLSchema.load();
    this.ready = true;
    return this.url;
  }

  fileUrl(name) {
    return `${this.url}/parse/files/${encodeURIComponent(this.config.appId)}/${encodeURIComponent(name)}`;
  }

  // Idle keep-alive connections (clients, and cloud code's own requests) are closed at once.
  async stop() {
    const close = (server) => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    });
    await close(this.front);
    if (this.inner) await close(this.inner);
    if (this.parse && this.parse.handleShutdown) await this.parse.handleShutdown();
  }

  async handle(req, res) {
    const url = new URL(req.url, 'http://localhost');
    if (url.pathname === '/admin' || url.pathname.startsWith('/admin/')) return this.handleAdmin(req, res, url);
    if (!this.ready) return sendJson(res, 503, { error: 'starting' });
    const graphqlRequest = url.pathname === '/graphql';
    const received = await readRequestBody(req, res, this.hooks, this.config, ['POST', 'PUT']);
    if (!received) return undefined;
    const { body, contentType, multipart } = received;
    let parts = null;
    if (graphqlRequest && multipart) {
      try {
        parts = parseMultipart(body, contentType);
      } catch {
        parts = null;
      }
    }
    this.hooks.logRequest(req, body, parts);
    if (!graphqlRequest && !url.pathname.startsWith('/parse/')) return sendJson(res, 404, { error: 'not found' });

    const fault = graphqlRequest ? this.hooks.takeFault(operationOf(body, parts)) : null;
    if (await answerFault(res, fault)) return undefined;
    const reply = await forward(this.target, req, body);
    if (!altersResult(fault)) return sendReply(res, reply);
    let json;
    try {
      json = JSON.parse(reply.body.toString('utf8'));
    } catch {
      return sendReply(res, reply);
    }
    alterResult(json, fault);
    return sendReply(res, reply, Buffer.from(JSON.stringify(json)));
  }

  handleAdmin(req, res, url) {
    return handleAdmin(req, res, url, {
      hooks: this.hooks,
      maxJsonBytes: this.config.maxJsonBytes,
      health: () => ({
        status: this.ready ? 200 : 503,
        body: { ok: this.ready, appId: this.config.appId, url: this.url, backend: 'parse' },
      }),
    });
  }
}

if (require.main === module) runMain('parsebackend', () => new ParseBackend(settings(process.env)));

module.exports = { ParseBackend, settings, classDefinitions };
