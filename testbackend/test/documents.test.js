'use strict';
// The client's documents, byte for byte, validate against the served schema.

const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { parse, validate } = require('graphql');
const { Api } = require('../src/api');
const { FIXTURES, documentText, plainText } = require('./helpers');

const manifest = JSON.parse(fs.readFileSync(path.join(FIXTURES, 'manifest.json'), 'utf8'));
const schema = new Api().schema;

function errorsOf(text) {
  return validate(schema, parse(text)).map((e) => e.message);
}

test('the fixtures hold the client document texts unchanged', () => {
  const names = Object.keys(manifest.documents);
  assert.equal(names.length, 25);
  for (const name of names) {
    const bytes = Buffer.from(documentText(name), 'utf8');
    assert.equal(bytes.length, manifest.documents[name].bytes, name);
    assert.equal(crypto.createHash('md5').update(bytes).digest('hex'), manifest.documents[name].md5, name);
  }
  for (const [name, length] of Object.entries(manifest.plain)) {
    const file = name.endsWith('.json') ? name : `${name}.graphql`;
    assert.equal(plainText(file).length, length, name);
  }
});

test('every operation document validates', () => {
  for (const [name, info] of Object.entries(manifest.documents)) {
    const text = documentText(name);
    assert.deepEqual(errorsOf(text), [], name);
    assert.equal(parse(text).definitions[0].operation, info.kind, name);
  }
});

test('the plain documents and the multipart operations validate', () => {
  for (const name of ['GetSessionVideoUrlDocument', 'GetUserRandomSessionsDocument', 'CreateFileDocument']) {
    assert.deepEqual(errorsOf(plainText(`${name}.graphql`)), [], name);
  }
  assert.deepEqual(errorsOf(JSON.parse(plainText('operations.json')).query), []);
});

test('validation catches documents the schema does not serve', () => {
  // Guards the test above: a wrong scalar, enumeration value or field is refused.
  const cases = [
    ['query Q($since: Date!) { gameSessions(where: { startAt: { greaterThan: $since } }) { count } }', 'Unknown type "Date"'],
    ['query Q { gameSessions(order: [ score_DOWN ]) { count } }', 'score_DOWN'],
    ['query Q { gameSessions { total } }', 'Cannot query field "total"'],
    ['query Q($ids: [Int]) { gameSessions(where: { gameId: { in: $ids } }) { count } }', 'Variable "$ids"'],
  ];
  for (const [text, fragment] of cases) {
    const errors = errorsOf(text);
    assert.ok(errors.some((m) => m.includes(fragment)), `${text}: ${errors}`);
  }
});
