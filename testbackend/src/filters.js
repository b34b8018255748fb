'use strict';
// Where-filters, sort orders and paging of class queries, evaluated over stored objects.
//
// Absent values (missing or null): equalTo, in, lessThan, lessThanOrEqualTo, greaterThan and
// greaterThanOrEqualTo never match them; notEqualTo and notIn do. In sort orders an absent value
// is smaller than every present one, so it comes first in _ASC and last in _DESC. Objects that
// compare equal keep their insertion order, which is also the order without any sort.

const { GraphQLError } = require('graphql');
const { classes, toObjectId } = require('./model');

const DEFAULT_PAGE_SIZE = 100;
const MAX_PAGE_SIZE = 1000;
const COMPARISONS = ['lessThan', 'lessThanOrEqualTo', 'greaterThan', 'greaterThanOrEqualTo'];
const UNSUPPORTED = ['text', 'inQueryKey', 'notInQueryKey', 'nearSphere', 'within', 'geoWithin', 'geoIntersects',
  'containedBy', 'contains', 'maxDistance', 'maxDistanceInRadians', 'maxDistanceInMiles', 'maxDistanceInKilometers'];

function present(value) {
  return value !== undefined && value !== null;
}

function unsupported(name) {
  return new GraphQLError(`The test backend does not support the filter "${name}".`);
}

function compare(a, b) {
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

function dateMs(value) {
  return present(value) ? Date.parse(value) : value;
}

// Kind of a stored value -> how a filter operand and a stored value are made comparable.
function normaliser(kind, parseClass) {
  switch (kind) {
    case 'Date': return dateMs;
    case 'Id': return (v) => (present(v) ? toObjectId(parseClass, v) : v);
    case 'Object': return (v) => (present(v) ? JSON.stringify(v) : v);
    default: return (v) => v;
  }
}

function valuePredicate(read, condition, kind, parseClass) {
  const norm = normaliser(kind, parseClass);
  const checks = [];
  for (const [op, operand] of Object.entries(condition)) {
    if (operand === undefined) continue;
    if (UNSUPPORTED.includes(op)) throw unsupported(op);
    if (op === 'options') continue;
    if (op === 'exists') {
      if (operand === null) continue;
      checks.push((v) => present(v) === operand);
    } else if (op === 'equalTo') {
      const want = norm(operand);
      checks.push((v) => (present(want) ? present(v) && norm(v) === want : !present(v)));
    } else if (op === 'notEqualTo') {
      const want = norm(operand);
      checks.push((v) => (present(want) ? !present(v) || norm(v) !== want : present(v)));
    } else if (op === 'in' || op === 'notIn') {
      if (operand === null) continue;
      const set = new Set(operand.map(norm));
      const inside = (v) => (present(v) ? set.has(norm(v)) : set.has(null));
      checks.push(op === 'in' ? inside : (v) => !inside(v));
    } else if (COMPARISONS.includes(op)) {
      if (operand === null) continue;
      const want = norm(operand);
      checks.push((v) => {
        if (!present(v)) return false;
        const c = compare(norm(v), want);
        return op === 'lessThan' ? c < 0 : op === 'lessThanOrEqualTo' ? c <= 0
          : op === 'greaterThan' ? c > 0 : c >= 0;
      });
    } else if (op === 'matchesRegex') {
      if (operand === null) continue;
      const flags = String(condition.options || '').replace(/[^imsu]/g, '');
      let pattern;
      try {
        pattern = new RegExp(operand, flags);
      } catch (error) {
        throw new GraphQLError(`Invalid regular expression: ${error.message}`);
      }
      checks.push((v) => typeof v === 'string' && pattern.test(v));
    } else {
      throw unsupported(op);
    }
  }
  return (object) => {
    const v = read(object);
    return checks.every((check) => check(v));
  };
}

// Conditions on one key of a JSON object field, given as { key, value } operands.
function objectPredicate(read, condition) {
  const checks = [];
  const keyed = (kv) => (object) => {
    const value = read(object);
    return present(value) && typeof value === 'object' ? value[kv.key] : undefined;
  };
  for (const [op, operand] of Object.entries(condition)) {
    if (!present(operand)) continue;
    if (op === 'exists') {
      checks.push((o) => present(read(o)) === operand);
    } else if (op === 'in' || op === 'notIn') {
      const any = (o) => operand.some((kv) => JSON.stringify(keyed(kv)(o)) === JSON.stringify(kv.value));
      checks.push(op === 'in' ? any : (o) => !any(o));
    } else if (op === 'equalTo' || op === 'notEqualTo') {
      const same = (o) => JSON.stringify(keyed(operand)(o)) === JSON.stringify(operand.value);
      checks.push(op === 'equalTo' ? same : (o) => !same(o));
    } else if (COMPARISONS.includes(op)) {
      checks.push(valuePredicate(keyed(operand), { [op]: operand.value }, 'Plain'));
    } else {
      throw unsupported(op);
    }
  }
  return (object) => checks.every((check) => check(object));
}

async function relationPredicate(read, condition, targetName, context) {
  const target = classes.get(targetName);
  const checks = [];
  const ids = (object) => {
    const v = read(object);
    if (!present(v)) return [];
    return Array.isArray(v) ? v : [v];
  };
  for (const op of ['have', 'haveNot']) {
    if (!present(condition[op])) continue;
    const matches = await compileWhere(target, condition[op], context);
    const objects = await context.store.list(target.parseClass);
    const set = new Set(objects.filter(matches).map((o) => o.objectId));
    const hit = (o) => ids(o).some((id) => set.has(id));
    checks.push(op === 'have' ? hit : (o) => !hit(o));
  }
  if (present(condition.exists)) checks.push((o) => (ids(o).length > 0) === condition.exists);
  return (object) => checks.every((check) => check(object));
}

// A predicate over the stored objects of `cls` for a class filter.
async function compileWhere(cls, where, context) {
  const checks = [];
  for (const [key, condition] of Object.entries(where || {})) {
    if (!present(condition)) continue;
    if (key === 'OR' || key === 'AND' || key === 'NOR') {
      const parts = await Promise.all(condition.map((w) => compileWhere(cls, w, context)));
      if (key === 'OR') checks.push((o) => parts.some((p) => p(o)));
      else if (key === 'AND') checks.push((o) => parts.every((p) => p(o)));
      else checks.push((o) => !parts.some((p) => p(o)));
    } else if (key === 'objectId' || key === 'id') {
      checks.push(valuePredicate((o) => o.objectId, condition, key === 'id' ? 'Id' : 'Plain', cls.parseClass));
    } else if (key === 'createdAt' || key === 'updatedAt') {
      checks.push(valuePredicate((o) => o[key], condition, 'Date'));
    } else if (key === 'ACL') {
      checks.push(objectPredicate((o) => o.ACL, condition));
    } else {
      const field = cls.fields.get(key);
      if (!field) throw new GraphQLError(`Unknown filter field "${key}".`);
      if (field.kind === 'Pointer' || field.kind === 'Relation') {
        checks.push(await relationPredicate((o) => o[key], condition, field.target, context));
      } else if (field.kind === 'Object') {
        checks.push(objectPredicate((o) => o[key], condition));
      } else {
        checks.push(valuePredicate((o) => o[key], condition, field.kind));
      }
    }
  }
  return (object) => checks.every((check) => check(object));
}

function sortKey(cls, value) {
  const match = /^(.*)_(ASC|DESC)$/.exec(value);
  if (!match) throw new GraphQLError(`Invalid sort order "${value}".`);
  const name = match[1] === 'id' ? 'objectId' : match[1];
  const field = cls.fields.get(name);
  const kind = field ? field.kind : name === 'createdAt' || name === 'updatedAt' ? 'Date' : 'Plain';
  const norm = kind === 'Date' ? dateMs : kind === 'Object' || name === 'ACL' || kind === 'Relation'
    ? (v) => JSON.stringify(v) : (v) => v;
  return { name, descending: match[2] === 'DESC', norm };
}

function sortObjects(cls, objects, order) {
  const keys = (order || []).map((value) => sortKey(cls, value));
  const indexed = objects.map((object, index) => ({ object, index }));
  indexed.sort((a, b) => {
    for (const key of keys) {
      const va = a.object[key.name];
      const vb = b.object[key.name];
      let c;
      if (!present(va) || !present(vb)) c = present(va) ? 1 : present(vb) ? -1 : 0;
      else c = compare(key.norm(va), key.norm(vb));
      if (c !== 0) return key.descending ? -c : c;
    }
    return a.index - b.index;
  });
  return indexed.map((entry) => entry.object);
}

function pageSize(first) {
  if (!present(first)) return DEFAULT_PAGE_SIZE;
  if (first < 0) throw new GraphQLError('"first" must not be negative.');
  return Math.min(first, MAX_PAGE_SIZE);
}

module.exports = { compileWhere, sortObjects, pageSize, DEFAULT_PAGE_SIZE };
