'use strict';
// The backend's classes as the schema table describes them, and Relay global ids.

const fs = require('node:fs');
const path = require('node:path');

const SCHEMA_DIR = path.resolve(__dirname, '..', '..', 'backend', 'schema');
const table = JSON.parse(fs.readFileSync(path.join(SCHEMA_DIR, 'schema-table.json'), 'utf8'));
const sdl = fs.readFileSync(path.join(SCHEMA_DIR, 'schema.graphql'), 'utf8');

// GraphQL type name -> { name, lower, parseClass, fields: { name -> { kind, target, required } } }
const classes = new Map();
for (const c of table.classes) {
  const fields = new Map();
  for (const f of c.fields) fields.set(f.name, f);
  classes.set(c.name, { name: c.name, lower: c.lower, parseClass: c.parseClass, fields, ordered: c.fields });
}

function globalId(parseClass, objectId) {
  return Buffer.from(`${parseClass}:${objectId}`, 'utf8').toString('base64');
}

// The object id named by `value`: a global id of `parseClass` is decoded, anything else is
// taken as an object id.
function toObjectId(parseClass, value) {
  if (typeof value !== 'string') return value;
  const decoded = Buffer.from(value, 'base64').toString('utf8');
  const prefix = `${parseClass}:`;
  if (decoded.startsWith(prefix) && globalId(parseClass, decoded.slice(prefix.length)) === value) {
    return decoded.slice(prefix.length);
  }
  return value;
}

module.exports = { table, sdl, classes, globalId, toObjectId };
