'use strict';
// The file store: one folder, files kept under the exact names the uploads give.

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { GraphQLError } = require('graphql');

const MAX_NAME_BYTES = 255;
const CONTENT_TYPES = {
  '.mp4': 'video/mp4', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.png': 'image/png',
  '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
};

// A name is stored as it is or refused: no separators, no parent or current folder, no control
// characters, so a stored file always lands directly inside the folder.
function checkName(name) {
  if (typeof name !== 'string' || name.length === 0) return 'A file needs a name.';
  if (/[/\\]/.test(name)) return `The file name "${name}" holds a path separator.`;
  if (name === '.' || name === '..') return `The file name "${name}" names a folder.`;
  if (/[\u0000-\u001f\u007f]/.test(name)) return 'The file name holds a control character.';
  if (Buffer.byteLength(name, 'utf8') > MAX_NAME_BYTES) return 'The file name is too long.';
  return null;
}

class FileStore {
  constructor(folder, maxBytes) {
    this.folder = path.resolve(folder);
    this.maxBytes = maxBytes;
    fs.mkdirSync(this.folder, { recursive: true });
  }

  pathOf(name) {
    const problem = checkName(name);
    if (problem) return null;
    const full = path.join(this.folder, name);
    return path.dirname(full) === this.folder ? full : null;
  }

  async save(name, data) {
    const problem = checkName(name);
    if (problem) throw new GraphQLError(problem, { extensions: { code: 122 } });
    if (data.length > this.maxBytes) {
      throw new GraphQLError(`The file is larger than the limit of ${this.maxBytes} bytes.`, { extensions: { code: 130 } });
    }
    const full = this.pathOf(name);
    const temporary = path.join(this.folder, `.upload-${crypto.randomBytes(8).toString('hex')}`);
    await fs.promises.writeFile(temporary, data, { flag: 'wx' });
    await fs.promises.rename(temporary, full);
    return name;
  }

  // { path, size, contentType } of a stored file, or null.
  async stat(name) {
    const full = this.pathOf(name);
    if (!full) return null;
    try {
      const info = await fs.promises.stat(full);
      if (!info.isFile()) return null;
      const type = CONTENT_TYPES[path.extname(name).toLowerCase()] || 'application/octet-stream';
      return { path: full, size: info.size, contentType: type };
    } catch {
      return null;
    }
  }

  async clear() {
    for (const entry of await fs.promises.readdir(this.folder)) {
      await fs.promises.rm(path.join(this.folder, entry), { force: true, recursive: true });
    }
  }
}

module.exports = { FileStore, checkName };
