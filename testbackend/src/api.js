'use strict';
// The executable schema: the generated schema text with resolvers over the store.

const crypto = require('node:crypto');
const { buildSchema, GraphQLError } = require('graphql');
const { sdl, classes, globalId, toObjectId } = require('./model');
const { installScalars } = require('./scalars');
const { compileWhere, sortObjects, pageSize } = require('./filters');
const cloud = require('./cloud');

const ANONYMOUS_USERNAME_LENGTH = 25;

function parseError(code, message) {
  return new GraphQLError(message, { extensions: { code } });
}

function notSupported(name) {
  return parseError(1, `"${name}" is not supported by the test backend.`);
}

function present(value) {
  return value !== undefined && value !== null;
}

function hashPassword(password) {
  const salt = crypto.randomBytes(16);
  const hash = crypto.scryptSync(password, salt, 32);
  return `scrypt:${salt.toString('hex')}:${hash.toString('hex')}`;
}

function checkPassword(password, stored) {
  const [scheme, salt, hash] = String(stored || '').split(':');
  if (scheme !== 'scrypt' || !salt || !hash) return false;
  const actual = crypto.scryptSync(password, Buffer.from(salt, 'hex'), 32);
  const expected = Buffer.from(hash, 'hex');
  return expected.length === actual.length && crypto.timingSafeEqual(actual, expected);
}

// Access lists are stored as Parse stores them: { "*": {...}, userId: {...}, "role:name": {...} }.
function aclToStored(input) {
  const acl = {};
  for (const u of input.users || []) acl[toObjectId('_User', u.userId)] = { read: u.read, write: u.write };
  for (const r of input.roles || []) acl[`role:${r.roleName}`] = { read: r.read, write: r.write };
  if (input.public) acl['*'] = { read: input.public.read, write: input.public.write };
  return acl;
}

function aclToOutput(stored) {
  const acl = stored || {};
  const users = [];
  const roles = [];
  for (const [key, rights] of Object.entries(acl)) {
    if (key === '*') continue;
    const entry = { read: rights.read === true, write: rights.write === true };
    if (key.startsWith('role:')) roles.push({ roleName: key.slice(5), ...entry });
    else users.push({ userId: key, ...entry });
  }
  const pub = acl['*'] ? { read: acl['*'].read === true, write: acl['*'].write === true } : { read: false, write: false };
  return { users, roles, public: pub };
}

function connection(objects, first) {
  const size = pageSize(first);
  const page = objects.slice(0, size);
  const cursor = (i) => Buffer.from(`cursor:${i}`).toString('base64');
  return {
    count: objects.length,
    edges: page.map((node, i) => ({ node, cursor: cursor(i) })),
    pageInfo: {
      hasNextPage: objects.length > page.length,
      hasPreviousPage: false,
      startCursor: page.length ? cursor(0) : null,
      endCursor: page.length ? cursor(page.length - 1) : null,
    },
  };
}

class Api {
  constructor() {
    this.schema = buildSchema(sdl);
    installScalars(this.schema);
    this.installObjectResolvers();
    this.installRoots();
  }

  // Per request: loads objects once and remembers them.
  static async load(context, parseClass, objectId) {
    const key = `${parseClass}\u0000${objectId}`;
    if (!context.cache.has(key)) context.cache.set(key, context.store.get(parseClass, objectId));
    return context.cache.get(key);
  }

  installObjectResolvers() {
    for (const cls of classes.values()) {
      const type = this.schema.getType(cls.name);
      const fields = type.getFields();
      fields.id.resolve = (o) => globalId(cls.parseClass, o.objectId);
      fields.ACL.resolve = (o) => aclToOutput(o.ACL);
      for (const f of cls.ordered) {
        if (f.inputOnly) continue;
        const target = classes.get(f.target);
        if (f.kind === 'Pointer') {
          fields[f.name].resolve = (o, _args, context) =>
            (present(o[f.name]) ? Api.load(context, target.parseClass, o[f.name]) : null);
        } else if (f.kind === 'Relation') {
          fields[f.name].resolve = async (o, _args, context) => {
            const ids = new Set(o[f.name] || []);
            const objects = await context.store.list(target.parseClass);
            return connection(objects.filter((x) => ids.has(x.objectId)));
          };
        }
      }
      if (cls.name === 'User') {
        // Login data is a credential: only its owner reads it.
        fields.authData.resolve = (o, _args, context) =>
          (context.user && context.user.objectId === o.objectId ? o.authData || null : null);
      }
    }
  }

  async fieldsToStored(cls, fields, context, existing) {
    const stored = existing ? { ...existing } : {};
    for (const [name, value] of Object.entries(fields || {})) {
      if (value === undefined) continue;
      if (name === 'ACL') {
        if (value === null) delete stored.ACL;
        else stored.ACL = aclToStored(value);
        continue;
      }
      const field = cls.fields.get(name);
      if (!field) throw new GraphQLError(`Unknown field "${name}" of ${cls.name}.`);
      if (value === null) {
        // A user keeps its name: clients send their stored name, which may be absent.
        if (!(cls.name === 'User' && name === 'username')) delete stored[name];
        continue;
      }
      const target = field.target && classes.get(field.target);
      if (field.kind === 'Pointer') {
        if (present(value.createAndLink)) {
          stored[name] = (await this.create(target, value.createAndLink, context)).objectId;
        } else if (present(value.link)) {
          stored[name] = toObjectId(target.parseClass, value.link);
        } else {
          delete stored[name];
        }
      } else if (field.kind === 'Relation') {
        const ids = new Set(stored[name] || []);
        for (const id of value.remove || []) ids.delete(toObjectId(target.parseClass, id));
        for (const id of value.add || []) ids.add(toObjectId(target.parseClass, id));
        for (const f of value.createAndAdd || []) ids.add((await this.create(target, f, context)).objectId);
        stored[name] = [...ids];
      } else if (cls.name === 'User' && name === 'password') {
        delete stored.password;
        stored._hashedPassword = hashPassword(value);
      } else {
        stored[name] = value;
      }
    }
    return stored;
  }

  async create(cls, fields, context) {
    if (cls.name === 'Session') throw notSupported('createSession');
    const stored = await this.fieldsToStored(cls, fields, context, null);
    if (cls.name === 'User') await Api.checkUsernameFree(stored.username, context);
    if (!stored.ACL) stored.ACL = { '*': { read: true, write: true } };
    return context.store.insert(cls.parseClass, stored);
  }

  static async checkUsernameFree(username, context, exceptId) {
    if (!present(username)) return;
    const users = await context.store.list('_User');
    if (users.some((u) => u.username === username && u.objectId !== exceptId)) {
      throw parseError(202, 'Account already exists for this username.');
    }
  }

  static async findById(cls, id, context) {
    const objectId = toObjectId(cls.parseClass, id);
    const object = await context.store.get(cls.parseClass, objectId);
    if (!object) throw parseError(101, 'Object not found.');
    return object;
  }

  async query(cls, args, context) {
    if (cls.name === 'Session') throw notSupported('sessions');
    const matches = await compileWhere(cls, args.where, context);
    const objects = (await context.store.list(cls.parseClass)).filter(matches);
    return connection(sortObjects(cls, objects, args.order), args.first);
  }

  async logInWith(input, context) {
    const authData = input.authData;
    const providers = Object.keys(authData);
    if (providers.length !== 1 || providers[0] !== 'anonymous') {
      throw parseError(252, 'This authentication method is unsupported.');
    }
    const anonymousId = authData.anonymous && authData.anonymous.id;
    if (typeof anonymousId !== 'string' || anonymousId.length === 0) {
      throw parseError(101, 'Anonymous login needs authData.anonymous.id.');
    }
    const users = await context.store.list('_User');
    let user = users.find((u) => u.authData && u.authData.anonymous && u.authData.anonymous.id === anonymousId);
    const userClass = classes.get('User');
    if (!user) {
      const stored = await this.fieldsToStored(userClass, input.fields, context, null);
      stored.username = require('./store').randomId(ANONYMOUS_USERNAME_LENGTH).toLowerCase();
      stored.authData = { anonymous: { id: anonymousId } };
      user = await context.store.insert('_User', { ACL: { '*': { read: true, write: true } }, ...stored });
    } else if (input.fields) {
      user = await this.fieldsToStored(userClass, input.fields, context, user);
      user.updatedAt = new Date().toISOString();
      await context.store.replace('_User', user);
    }
    return this.viewerFor(user, context, input.clientMutationId);
  }

  async viewerFor(user, context, clientMutationId) {
    const sessionToken = await context.store.createSession(user.objectId);
    context.user = user;
    return { viewer: { sessionToken, user }, clientMutationId };
  }

  cloudAnswer(name, args, context, implementation) {
    const canned = context.hooks.cloudResults.get(name);
    if (canned) {
      if (canned.error !== undefined) throw parseError(141, canned.error);
      return canned.result;
    }
    if (!implementation) throw parseError(141, `Invalid function: "${name}"`);
    return implementation(args, context);
  }

  installRoots() {
    const query = this.schema.getQueryType().getFields();
    const mutation = this.schema.getMutationType().getFields();
    for (const cls of classes.values()) {
      query[`${cls.lower}s`].resolve = (_root, args, context) => this.query(cls, args, context);
      query[cls.lower].resolve = () => {
        throw notSupported(cls.lower);
      };
      mutation[`create${cls.name}`].resolve = async (_root, { input }, context) => {
        const object = await this.create(cls, input.fields, context);
        return { [cls.lower]: object, clientMutationId: input.clientMutationId };
      };
      mutation[`update${cls.name}`].resolve = async (_root, { input }, context) => {
        if (cls.name === 'Session') throw notSupported('updateSession');
        const existing = await Api.findById(cls, input.id, context);
        const object = await this.fieldsToStored(cls, input.fields, context, existing);
        if (cls.name === 'User') await Api.checkUsernameFree(object.username, context, object.objectId);
        object.updatedAt = new Date().toISOString();
        await context.store.replace(cls.parseClass, object);
        context.cache.clear();
        return { [cls.lower]: object, clientMutationId: input.clientMutationId };
      };
      mutation[`delete${cls.name}`].resolve = async (_root, { input }, context) => {
        if (cls.name === 'Session') throw notSupported('deleteSession');
        const existing = await Api.findById(cls, input.id, context);
        await context.store.remove(cls.parseClass, existing.objectId);
        return { [cls.lower]: existing, clientMutationId: input.clientMutationId };
      };
    }
    for (const name of ['node', 'class', 'classes']) {
      query[name].resolve = () => {
        throw notSupported(name);
      };
    }
    query.health.resolve = () => true;
    query.viewer.resolve = (_root, _args, context) => {
      if (!context.user) throw parseError(209, 'Invalid session token');
      return { sessionToken: context.sessionToken, user: context.user };
    };
    for (const [name, implementation] of Object.entries(cloud.queries)) {
      query[name].resolve = (_root, args, context) => this.cloudAnswer(name, args, context, implementation);
    }
    for (const [name, implementation] of Object.entries(cloud.mutations)) {
      mutation[name].resolve = (_root, args, context) => this.cloudAnswer(name, args, context, implementation);
    }
    mutation.callCloudCode.resolve = async (_root, { input }, context) => {
      const name = input.functionName;
      const result = await this.cloudAnswer(name, input.params || {}, context, cloud.functions[name]);
      return { result: result === undefined ? null : result, clientMutationId: input.clientMutationId };
    };
    mutation.logInWith.resolve = (_root, { input }, context) => this.logInWith(input, context);
    mutation.signUp.resolve = async (_root, { input }, context) => {
      const fields = input.fields || {};
      if (!present(fields.username) || !present(fields.password)) {
        throw parseError(200, 'A sign-up needs a username and a password.');
      }
      const user = await this.create(classes.get('User'), fields, context);
      return this.viewerFor(user, context, input.clientMutationId);
    };
    mutation.logIn.resolve = async (_root, { input }, context) => {
      const users = await context.store.list('_User');
      const user = users.find((u) => u.username === input.username);
      if (!user || !checkPassword(input.password, user._hashedPassword)) {
        throw parseError(101, 'Invalid username/password.');
      }
      return this.viewerFor(user, context, input.clientMutationId);
    };
    mutation.logOut.resolve = async (_root, { input }, context) => {
      if (!context.user) throw parseError(209, 'Invalid session token');
      await context.store.deleteSession(context.sessionToken);
      return { ok: true, clientMutationId: input.clientMutationId };
    };
    mutation.createFile.resolve = async (_root, { input }, context) => {
      const upload = input.upload;
      const name = await context.files.save(upload.filename, upload.buffer);
      return { fileInfo: { name, url: context.fileUrl(name) }, clientMutationId: input.clientMutationId };
    };
    for (const name of ['resetPassword', 'confirmResetPassword', 'sendVerificationEmail', 'createClass',
      'updateClass', 'deleteClass']) {
      mutation[name].resolve = () => {
        throw notSupported(name);
      };
    }
  }
}

module.exports = { Api };
