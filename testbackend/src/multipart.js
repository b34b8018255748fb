'use strict';
// multipart/form-data bodies and the GraphQL multipart request ("operations", "map", files).

const crypto = require('node:crypto');
const { Upload } = require('./scalars');

class RequestError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function boundaryOf(contentType) {
  const match = /boundary=(?:"([^"]+)"|([^;\s]+))/i.exec(contentType || '');
  if (!match) throw new RequestError(400, 'Multipart body without a boundary.');
  return match[1] || match[2];
}

// Parameters of a Content-Disposition header; `filename*` (RFC 5987) wins over `filename`.
// Quoted values are taken as they stand: form encoders do not escape backslashes, so a
// backslash is part of the name (and makes it refused as a path).
function dispositionParams(value) {
  const params = {};
  const re = /;\s*([^=;\s]+)\s*=\s*(?:"([^"]*)"|([^;]*))/g;
  let match;
  while ((match = re.exec(value)) !== null) {
    const key = match[1].toLowerCase();
    const raw = match[2] !== undefined ? match[2] : match[3].trim();
    params[key] = raw;
  }
  if (params['filename*'] !== undefined) {
    const ext = /^([^']*)'[^']*'(.*)$/.exec(params['filename*']);
    if (ext) {
      try {
        params.filename = decodeURIComponent(ext[2]);
      } catch {
        throw new RequestError(400, 'Malformed filename* in a multipart part.');
      }
    }
  }
  return params;
}

function parseMultipart(body, contentType) {
  const delimiter = Buffer.from(`--${boundaryOf(contentType)}`);
  const parts = [];
  let pos = body.indexOf(delimiter);
  if (pos < 0) throw new RequestError(400, 'Multipart body without its boundary.');
  pos += delimiter.length;
  for (;;) {
    if (body.subarray(pos, pos + 2).toString() === '--') break;
    if (body.subarray(pos, pos + 2).toString() !== '\r\n') throw new RequestError(400, 'Malformed multipart body.');
    pos += 2;
    const headerEnd = body.indexOf('\r\n\r\n', pos);
    if (headerEnd < 0) throw new RequestError(400, 'Malformed multipart part headers.');
    const headers = {};
    for (const line of body.subarray(pos, headerEnd).toString('utf8').split('\r\n')) {
      const colon = line.indexOf(':');
      if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
    const next = body.indexOf(Buffer.concat([Buffer.from('\r\n'), delimiter]), headerEnd + 4);
    if (next < 0) throw new RequestError(400, 'Multipart body ends inside a part.');
    const data = body.subarray(headerEnd + 4, next);
    const params = dispositionParams(headers['content-disposition'] || '');
    if (params.name === undefined) throw new RequestError(400, 'Multipart part without a name.');
    parts.push({
      name: params.name,
      filename: params.filename,
      headers,
      data,
      sha256: crypto.createHash('sha256').update(data).digest('hex'),
    });
    pos = next + 2 + delimiter.length;
  }
  return parts;
}

// Only paths through the request's own members: nothing inherited can be reached or replaced.
function setPath(target, path, value) {
  const keys = path.split('.');
  let node = target;
  for (let i = 0; i < keys.length - 1; i++) {
    const key = keys[i];
    if (node === null || typeof node !== 'object' || !Object.hasOwn(node, key)) {
      throw new RequestError(400, `The map names "${path}", which the operations do not hold.`);
    }
    node = node[key];
  }
  const last = keys[keys.length - 1];
  if (node === null || typeof node !== 'object' || !Object.hasOwn(node, last)) {
    throw new RequestError(400, `The map names "${path}", which the operations do not hold.`);
  }
  node[last] = value;
}

function parseJsonPart(part, what) {
  try {
    return JSON.parse(part.data.toString('utf8'));
  } catch (error) {
    throw new RequestError(400, `Malformed JSON in the "${what}" part: ${error.message}`);
  }
}

// The GraphQL request of a multipart body: its "operations" with every mapped file in place.
function graphqlRequestFromParts(parts) {
  if (parts.length < 2 || parts[0].name !== 'operations' || parts[1].name !== 'map') {
    throw new RequestError(400, 'A multipart request begins with the parts "operations" and "map".');
  }
  const operations = parseJsonPart(parts[0], 'operations');
  const map = parseJsonPart(parts[1], 'map');
  if (operations === null || typeof operations !== 'object' || Array.isArray(operations)) {
    throw new RequestError(400, 'The "operations" part must hold one JSON object.');
  }
  if (map === null || typeof map !== 'object' || Array.isArray(map)) {
    throw new RequestError(400, 'The "map" part must hold a JSON object.');
  }
  const files = new Map(parts.slice(2).map((part) => [part.name, part]));
  for (const [key, paths] of Object.entries(map)) {
    const part = files.get(key);
    if (!part) throw new RequestError(400, `The map names the file part "${key}", which the body does not hold.`);
    if (!Array.isArray(paths)) throw new RequestError(400, `The map entry "${key}" must be a list of paths.`);
    const upload = new Upload(part.filename, part.headers['content-type'], part.data);
    for (const path of paths) setPath(operations, String(path), upload);
  }
  return operations;
}

module.exports = { parseMultipart, graphqlRequestFromParts, RequestError };
