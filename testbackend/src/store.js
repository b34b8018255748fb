'use strict';
// PostgreSQL storage of the backend's objects and login sessions. Every statement takes its
// values as parameters; class names come from the schema table, never from a request.

const crypto = require('node:crypto');
const { Pool } = require('pg');

const SCHEMA_SQL = `
CREATE TABLE IF NOT EXISTS objects (
  seq BIGSERIAL UNIQUE,
  class_name TEXT NOT NULL,
  object_id TEXT NOT NULL,
  data JSONB NOT NULL,
  PRIMARY KEY (class_name, object_id)
);
CREATE TABLE IF NOT EXISTS sessions (
  token TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  created_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
`;

const ID_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';

function randomId(length) {
  const bytes = crypto.randomBytes(length);
  let id = '';
  for (let i = 0; i < length; i++) id += ID_ALPHABET[bytes[i] % ID_ALPHABET.length];
  return id;
}

class Store {
  constructor(connection) {
    this.pool = new Pool(connection);
    // A broken idle connection must not end the process; the next query reports it.
    this.pool.on('error', (error) => console.error(`testbackend: database connection error: ${error.message}`));
  }

  async init() {
    await this.pool.query(SCHEMA_SQL);
  }

  async close() {
    await this.pool.end();
  }

  // Objects of one class in insertion order.
  async list(className) {
    const result = await this.pool.query(
      'SELECT data FROM objects WHERE class_name = $1 ORDER BY seq', [className]);
    return result.rows.map((row) => row.data);
  }

  async get(className, objectId) {
    const result = await this.pool.query(
      'SELECT data FROM objects WHERE class_name = $1 AND object_id = $2', [className, objectId]);
    return result.rows.length ? result.rows[0].data : null;
  }

  // Stores a new object under a fresh object id; returns the stored object.
  async insert(className, fields) {
    const now = new Date().toISOString();
    for (;;) {
      const object = { ...fields, objectId: randomId(10), createdAt: now, updatedAt: now };
      const result = await this.pool.query(
        'INSERT INTO objects (class_name, object_id, data) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING',
        [className, object.objectId, object]);
      if (result.rowCount === 1) return object;
    }
  }

  async replace(className, object) {
    await this.pool.query(
      'UPDATE objects SET data = $3 WHERE class_name = $1 AND object_id = $2',
      [className, object.objectId, object]);
  }

  async remove(className, objectId) {
    await this.pool.query('DELETE FROM objects WHERE class_name = $1 AND object_id = $2', [className, objectId]);
  }

  async createSession(userId) {
    const token = 'r:' + crypto.randomBytes(16).toString('hex');
    await this.pool.query('INSERT INTO sessions (token, user_id) VALUES ($1, $2)', [token, userId]);
    return token;
  }

  // The user id of a session token, or null when the token is unknown.
  async sessionUser(token) {
    const result = await this.pool.query('SELECT user_id FROM sessions WHERE token = $1', [token]);
    return result.rows.length ? result.rows[0].user_id : null;
  }

  async deleteSession(token) {
    await this.pool.query('DELETE FROM sessions WHERE token = $1', [token]);
  }

  async clear() {
    await this.pool.query('TRUNCATE objects, sessions');
  }
}

module.exports = { Store, randomId };
