'use strict';
// The schema's own scalars.

const { GraphQLError, Kind, valueFromASTUntyped } = require('graphql');

// A file part of a multipart request, put at its variable path by the request's map.
class Upload {
  constructor(filename, contentType, buffer) {
    this.filename = filename;
    this.contentType = contentType;
    this.buffer = buffer;
  }
}

function toIsoDate(value) {
  let text = value;
  if (value && typeof value === 'object' && value.__type === 'Date') text = value.iso;
  if (value instanceof Date) text = value.toISOString();
  if (typeof text !== 'string') throw new GraphQLError('DateTime must be an ISO 8601 text.');
  const ms = Date.parse(text);
  if (Number.isNaN(ms)) throw new GraphQLError(`DateTime "${text}" is not an ISO 8601 date.`);
  return new Date(ms).toISOString();
}

function literal(ast, variables) {
  return valueFromASTUntyped(ast, variables);
}

const behaviour = {
  DateTime: {
    serialize: toIsoDate,
    parseValue: toIsoDate,
    parseLiteral: (ast, variables) => toIsoDate(literal(ast, variables)),
  },
  Object: {
    serialize: (value) => value,
    parseValue: (value) => {
      if (value === null || typeof value !== 'object' || Array.isArray(value)) {
        throw new GraphQLError('Object must be a JSON object.');
      }
      return value;
    },
    parseLiteral: (ast, variables) => {
      if (ast.kind !== Kind.OBJECT) throw new GraphQLError('Object must be a JSON object.');
      return literal(ast, variables);
    },
  },
  AnyObject: {
    serialize: (value) => value,
    parseValue: (value) => value,
    parseLiteral: literal,
  },
  Bytes: {
    serialize: (value) => value,
    parseValue: (value) => {
      if (typeof value !== 'string') throw new GraphQLError('Bytes must be a base64 text.');
      return value;
    },
    parseLiteral: (ast, variables) => behaviour.Bytes.parseValue(literal(ast, variables)),
  },
  File: {
    serialize: (value) => value,
    parseValue: (value) => value,
    parseLiteral: literal,
  },
  Upload: {
    serialize: () => {
      throw new GraphQLError('Upload is an input type only.');
    },
    parseValue: (value) => {
      if (!(value instanceof Upload)) {
        throw new GraphQLError('Upload value must be a file part of a multipart request.');
      }
      return value;
    },
    parseLiteral: () => {
      throw new GraphQLError('Upload value must be a file part of a multipart request.');
    },
  },
};

function installScalars(schema) {
  for (const [name, impl] of Object.entries(behaviour)) {
    const type = schema.getType(name);
    if (!type) throw new Error(`schema has no scalar ${name}`);
    Object.assign(type, impl);
  }
}

module.exports = { Upload, installScalars, toIsoDate };
