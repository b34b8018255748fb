'use strict';
// Test hooks: the log of requests as received, per-operation fault switches and canned results
// of cloud functions. Reached only through the loopback admin route.

const crypto = require('node:crypto');

const MAX_LOGGED_REQUESTS = 500;
// Bodies are kept up to this size; a longer one keeps its start, its size and its digest.
const MAX_LOGGED_BODY_BYTES = 1024 * 1024;
const FAULTS = ['http500', 'errors', 'errorsWithData', 'malformedBody', 'slow', 'wrongTypename', 'reply'];

class Hooks {
  constructor() {
    this.reset();
  }

  reset() {
    this.requests = [];
    this.faults = new Map();
    this.cloudResults = new Map();
    this.nextRequestId = 1;
  }

  // Records one request; `parts` are the parts of a multipart body, if it was one.
  logRequest(req, body, parts) {
    const entry = {
      id: this.nextRequestId++,
      method: req.method,
      url: req.url,
      headers: { ...req.headers },
      body: body ? body.subarray(0, MAX_LOGGED_BODY_BYTES).toString('base64') : '',
      bodyText: body && !parts && body.length <= MAX_LOGGED_BODY_BYTES ? body.toString('utf8') : undefined,
      bodySize: body ? body.length : 0,
      bodyTruncated: body ? body.length > MAX_LOGGED_BODY_BYTES : false,
      bodySha256: body ? crypto.createHash('sha256').update(body).digest('hex') : undefined,
      parts: parts ? parts.map((part) => ({
        name: part.name,
        filename: part.filename,
        headers: part.headers,
        size: part.data.length,
        text: part.filename === undefined ? part.data.toString('utf8') : undefined,
        sha256: part.sha256,
      })) : undefined,
    };
    this.requests.push(entry);
    if (this.requests.length > MAX_LOGGED_REQUESTS) this.requests.shift();
    return entry;
  }

  // { operation, fault, message, delayMs, typename, status, body, times }; `times` absent means
  // until cleared. `reply` answers `body` (any JSON) with `status` (200 by default) as it stands.
  setFault(entry) {
    if (!entry || typeof entry.operation !== 'string' || !FAULTS.includes(entry.fault)) {
      throw new Error(`A fault needs "operation" and "fault", one of ${FAULTS.join(', ')}.`);
    }
    if (entry.times !== undefined && !(Number.isInteger(entry.times) && entry.times > 0)) {
      throw new Error('"times" must be a positive integer.');
    }
    if (entry.delayMs !== undefined && !(Number.isInteger(entry.delayMs) && entry.delayMs >= 0 && entry.delayMs <= 60000)) {
      throw new Error('"delayMs" must be an integer from 0 to 60000.');
    }
    if (entry.fault === 'reply' && (!('body' in entry) || (entry.status !== undefined
      && !(Number.isInteger(entry.status) && entry.status >= 200 && entry.status <= 599)))) {
      throw new Error('A "reply" fault needs "body" and, if given, an HTTP "status" from 200 to 599.');
    }
    this.faults.set(entry.operation, { ...entry });
  }

  clearFaults() {
    this.faults.clear();
  }

  // The fault switched on for `operation`, used up by one request.
  takeFault(operation) {
    const fault = this.faults.get(operation);
    if (!fault) return null;
    if (fault.times !== undefined) {
      fault.times -= 1;
      if (fault.times <= 0) this.faults.delete(operation);
    }
    return fault;
  }

  // { name, result } or { name, error }: the answer of a cloud function or cloud root field.
  setCloudResult(entry) {
    if (!entry || typeof entry.name !== 'string' || (!('result' in entry) && typeof entry.error !== 'string')) {
      throw new Error('A cloud result needs "name" and either "result" or "error".');
    }
    this.cloudResults.set(entry.name, entry);
  }
}

module.exports = { Hooks, FAULTS };
