'use strict';
// What the test backend and the Parse front share: the loopback admin routes over the test hooks,
// the fault switches as applied to a GraphQL request, the HTTP helpers they rest on and the
// process entry point.

const { Kind } = require('graphql');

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

// The body of a request in front of GraphQL (multipart uploads may be larger than JSON), read only
// for `bodyMethods`. Answers HTTP 413 itself and gives null when the body is too large.
async function readRequestBody(req, res, hooks, config, bodyMethods) {
  const contentType = String(req.headers['content-type'] || '');
  const multipart = contentType.toLowerCase().startsWith('multipart/form-data');
  const limit = multipart ? config.maxUploadBytes + 1024 * 1024 : config.maxJsonBytes;
  const body = bodyMethods.includes(req.method) ? await readBody(req, limit) : Buffer.alloc(0);
  if (body === null) {
    hooks.logRequest(req, null, null).truncated = true;
    sendJson(res, 413, { errors: [{ message: `The request body is larger than the limit of ${limit} bytes.` }] });
    return null;
  }
  return { body, contentType, multipart };
}

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
}

// The operation that fault switches are keyed by: the request's operationName, else the name of
// the document's first operation.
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

// The faults that answer before the request runs. True when `fault` answered it; "slow" waits
// and lets it run.
async function answerFault(res, fault) {
  if (!fault) return false;
  const message = fault.message || `Fault "${fault.fault}" switched on for this operation.`;
  if (fault.fault === 'http500') {
    sendJson(res, 500, { error: message });
    return true;
  }
  if (fault.fault === 'reply') {
    sendJson(res, fault.status || 200, fault.body);
    return true;
  }
  if (fault.fault === 'errors') {
    sendJson(res, 200, { errors: [{ message }] });
    return true;
  }
  if (fault.fault === 'malformedBody') {
    res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
    res.end('{"data": {"truncated');
    return true;
  }
  if (fault.fault === 'slow') await delay(fault.delayMs === undefined ? 2000 : fault.delayMs);
  return false;
}

function altersResult(fault) {
  return Boolean(fault) && (fault.fault === 'errorsWithData' || fault.fault === 'wrongTypename');
}

// The faults that change a result that ran: `result` is the reply's JSON, changed in place.
function alterResult(result, fault) {
  if (!altersResult(fault)) return;
  if (fault.fault === 'errorsWithData') {
    result.errors = [...(result.errors || []), { message: fault.message || 'Fault "errorsWithData" switched on.' }];
  }
  if (fault.fault === 'wrongTypename' && result.data) {
    result.data = replaceTypenames(result.data, fault.typename || 'WrongTypename');
  }
}

// The /admin/... routes, loopback peers only. `health()` gives { status, body } of the health
// route; `routes` adds routes of one server ("METHOD /admin/path" -> async function).
async function handleAdmin(req, res, url, { hooks, maxJsonBytes, health, routes = {} }) {
  if (!isLoopback(req.socket.remoteAddress)) return sendJson(res, 403, { error: 'forbidden' });
  const body = await readBody(req, maxJsonBytes);
  let entry = null;
  if (body && body.length) {
    try {
      entry = JSON.parse(body.toString('utf8'));
    } catch (error) {
      return sendJson(res, 400, { error: `Malformed JSON body: ${error.message}` });
    }
  }
  const configure = (apply) => {
    try {
      apply(entry);
    } catch (error) {
      return sendJson(res, 400, { error: error.message });
    }
    return sendJson(res, 200, { ok: true });
  };
  const route = `${req.method} ${url.pathname}`;
  switch (route) {
    case 'GET /admin/health': {
      const { status, body: value } = health();
      return sendJson(res, status, value);
    }
    case 'GET /admin/requests':
      return sendJson(res, 200, { requests: hooks.requests });
    case 'DELETE /admin/requests':
      hooks.requests = [];
      return sendJson(res, 200, { ok: true });
    case 'POST /admin/faults':
      return configure((s) => hooks.setFault(s));
    case 'DELETE /admin/faults':
      hooks.clearFaults();
      return sendJson(res, 200, { ok: true });
    case 'POST /admin/cloud-results':
      return configure((s) => hooks.setCloudResult(s));
    case 'DELETE /admin/cloud-results':
      hooks.cloudResults.clear();
      return sendJson(res, 200, { ok: true });
    default:
      if (Object.prototype.hasOwnProperty.call(routes, route)) {
        await routes[route]();
        return sendJson(res, 200, { ok: true });
      }
      return sendJson(res, 404, { error: 'unknown admin route' });
  }
}

// Runs a server as its own process until SIGTERM or SIGINT; `name` prefixes its log lines.
function runMain(name, createBackend) {
  const main = async () => {
    const backend = createBackend();
    process.on('unhandledRejection', (error) => console.error(`${name}: unhandled failure: ${error}`));
    const stop = () => {
      backend.stop().finally(() => process.exit(0));
    };
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
    const url = await backend.start();
    console.log(`${name}: listening on ${url}`);
  };
  main().catch((error) => {
    console.error(`${name}: could not start: ${error.stack || error}`);
    process.exit(1);
  });
}

module.exports = {
  isLoopback, sendJson, readBody, readRequestBody, listen, operationNameOf, replaceTypenames, delay,
  answerFault, altersResult, alterResult, handleAdmin, runMain,
};
