"""Writes the response side of the typed client (entities, data records, result infos, result
factories, entity mappers, result builders, the client's wiring) into backend/state/generated."""
from model import INPUTS, OPERATIONS, SELECTIONS, ListOf, Obj

INCLUDE = 'backend/state/generated/'
OPS_INCLUDE = 'backend/operations/generated/'
P = 'platform::graphql::'

# Stored kinds: fields in entity order as (reply key, C++ type).
ENTITIES = {
    'GameSession': [('objectId', 'std::optional<std::string>'), ('localId', 'std::optional<std::string>'),
                    ('createdBy', 'std::optional<platform::graphql::EntityId>'), ('gameId', 'std::optional<std::string>'),
                    ('startAt', 'std::optional<platform::graphql::DateTimeOffset>'),
                    ('endAt', 'std::optional<platform::graphql::DateTimeOffset>'), ('score', 'std::optional<double>'),
                    ('battleLeftScore', 'std::optional<double>'), ('battleRightScore', 'std::optional<double>'),
                    ('hasVideo', 'std::optional<bool>'), ('duration', 'std::optional<double>'),
                    ('levelPath', 'std::optional<std::string>'), ('endCause', 'std::optional<std::string>'),
                    ('fruits', 'std::optional<double>'), ('stars', 'std::optional<double>'),
                    ('jumpRopeInfo', 'std::optional<platform::graphql::EntityId>')],
    'User': [('objectId', 'std::optional<std::string>'), ('username', 'std::optional<std::string>'),
             ('createdAt', 'platform::graphql::DateTimeOffset')],
    'Survey': [('objectId', 'std::optional<std::string>'), ('surveyId', 'std::optional<std::string>'),
               ('answers', 'platform::graphql::JsonDocument'), ('gameId', 'std::optional<std::string>')],
    'JumpRopeGameInfo': [('characterId0', 'std::optional<std::string>'), ('characterId1', 'std::optional<std::string>'),
                         ('jumpCount', 'double'), ('calorie', 'double')],
}
SCALARS = ['ID', 'String', 'Int', 'Float', 'Boolean', 'DateTime', 'Object', 'AnyObject', 'Upload']
PARSER = {  # scalar -> (field, serialized C++, runtime C++)
    'ID': ('_iDParser', 'std::string', 'std::string'), 'String': ('_stringParser', 'std::string', 'std::string'),
    'Int': ('_intParser', 'int32_t', 'int32_t'), 'Float': ('_floatParser', 'double', 'double'),
    'Boolean': ('_booleanParser', 'bool', 'bool'),
    'DateTime': ('_dateTimeParser', 'std::string', 'platform::graphql::DateTimeOffset'),
    'Object': ('_objectParser', 'platform::graphql::Json', 'platform::graphql::JsonDocument'),
    'AnyObject': ('_anyObjectParser', 'std::string', 'std::string'),
    'Upload': ('_uploadParser', 'std::string', 'std::string'),
}
INPUT_FIELDS = dict(INPUTS)


def cap(s):
    return s[:1].upper() + s[1:]


def low(s):
    return s[:1].lower() + s[1:]


def entity_class(t):
    return t + 'Entity'


def is_entity(obj):
    return isinstance(obj, Obj) and obj.gql_type in ENTITIES


def path_name(op, keys):
    return '%s_%s' % (op, '_'.join(cap(k) for k in keys))


def record_name(op, keys, obj):
    return '%s_%s' % (path_name(op, keys), obj.gql_type)


def kind_suffix(kind):
    return 'Query' if kind == 'query' else 'Mutation'


def parser_order(op, variables):
    order = []

    def add(s):
        if s in SCALARS and s not in order:
            order.append(s)

    queue = []
    for _, t in variables:
        b = t.strip('[]!')
        if b in INPUT_FIELDS:
            queue.append(b)
        else:
            add(b)
    seen = set()
    while queue:
        name = queue.pop(0)
        if name in seen:
            continue
        seen.add(name)
        for _, t in INPUT_FIELDS[name]:
            b = t.strip('[]!')
            if b in INPUT_FIELDS:
                queue.append(b)
            else:
                add(b)
    level = [t for _, t in SELECTIONS[op]]
    while level:
        nxt = []
        for t in level:
            if isinstance(t, ListOf):
                t = t.element
            if isinstance(t, Obj):
                for _, ft in t.fields:
                    if isinstance(ft, (Obj, ListOf)):
                        nxt.append(ft)
                    else:
                        add(ft.strip('[]!'))
        level = nxt
    return order


# --- data records -----------------------------------------------------------------------------
def data_field_type(t):
    if isinstance(t, ListOf):
        return 'std::shared_ptr<const std::vector<std::shared_ptr<const %sData>>>' % t.element.gql_type
    if isinstance(t, Obj):
        if is_entity(t):
            return 'std::optional<platform::graphql::EntityId>'
        return 'std::shared_ptr<const %sData>' % t.gql_type
    return {
        'ID!': 'std::optional<std::string>', 'String!': 'std::optional<std::string>', 'String': 'std::optional<std::string>',
        'AnyObject': 'std::optional<std::string>', 'Int!': 'std::optional<int32_t>', 'Float!': 'std::optional<double>',
        'Float': 'std::optional<double>', 'Boolean!': 'std::optional<bool>', 'Boolean': 'std::optional<bool>',
        'DateTime!': 'std::optional<platform::graphql::DateTimeOffset>',
        'DateTime': 'std::optional<platform::graphql::DateTimeOffset>', 'Object': 'platform::graphql::JsonDocument',
        '[String!]': 'std::shared_ptr<const std::vector<std::string>>',
    }[t]


def collect_data_types():
    types = {}  # gql type -> ordered [(key, C++ type, nested data type or None)]

    def visit(obj):
        if is_entity(obj):
            for _, t in obj.fields:
                if isinstance(t, Obj):
                    visit(t)
            return
        fields = types.setdefault(obj.gql_type, [])
        for key, t in obj.fields:
            if key not in [k for k, _, _ in fields]:
                nested = t.element.gql_type if isinstance(t, ListOf) else (t.gql_type if isinstance(t, Obj) and not is_entity(t) else None)
                fields.append((key, data_field_type(t), nested))
            if isinstance(t, Obj):
                visit(t)
            elif isinstance(t, ListOf):
                visit(t.element)

    for op, _, _ in OPERATIONS:
        for _, t in SELECTIONS[op]:
            visit(t.element if isinstance(t, ListOf) else t)
    return types


def emit_data(w, gql_type, fields):
    cls = gql_type + 'Data'
    nested = sorted({n for _, _, n in fields if n})
    h = '#pragma once\n\n#include "platform/graphql/DateTimeOffset.h"\n#include "platform/graphql/EntityId.h"\n#include "platform/graphql/Json.h"\n\n'
    h += '#include <memory>\n#include <optional>\n#include <string>\n#include <vector>\n\nnamespace Codegen::State {\n\n'
    h += ''.join('class %sData;\n' % n for n in nested if n != gql_type) + ('\n' if nested else '')
    h += '// The plain object "%s" of a reply, carried from a builder to its factory. A field that the\n' % gql_type
    h += '// operation does not select stays absent. Immutable; compared by identity.\n'
    h += 'class %s final {\npublic:\n' % cls
    params = ', '.join(['std::string typeName'] + ['%s %s' % (t, k) for k, t, _ in fields])
    h += '    %s(%s);\n\n' % (cls, params)
    h += '    const std::string& __typename() const { return _typeName; }\n'
    h += ''.join('    const %s& %s() const { return _%s; }\n' % (t, cap(k), k) for k, t, _ in fields)
    h += '\nprivate:\n    std::string _typeName;\n' + ''.join('    %s _%s;\n' % (t, k) for k, t, _ in fields)
    h += '};\n\n}  // namespace Codegen::State\n'
    w.add(cls + '.h', h)
    c = '#include "%s%s.h"\n\n' % (INCLUDE, cls) + ''.join('#include "%s%sData.h"\n' % (INCLUDE, n) for n in nested if n != gql_type)
    c += '\nnamespace Codegen::State {\n\n%s::%s(%s)\n    : _typeName(std::move(typeName))%s {}\n\n}  // namespace Codegen::State\n' % (
        cls, cls, params, ''.join(', _%s(std::move(%s))' % (k, k) for k, _, _ in fields))
    w.add(cls + '.cpp', c)


# --- entities ---------------------------------------------------------------------------------
def emit_entity(w, kind, fields):
    cls = entity_class(kind)
    h = '#pragma once\n\n#include "platform/graphql/DateTimeOffset.h"\n#include "platform/graphql/EntityId.h"\n#include "platform/graphql/Json.h"\n\n'
    h += '#include <optional>\n#include <string>\n\nnamespace Codegen::State {\n\n'
    h += '// The stored "%s", merged from every reply that held it. Immutable; refers to other\n' % kind
    h += '// entities by id only; compared by identity.\nclass %s final {\npublic:\n' % cls
    params = ', '.join('%s %s' % (t, k) for k, t in fields)
    h += '    %s(%s);\n\n' % (cls, params)
    h += ''.join('    const %s& %s() const { return _%s; }\n' % (t, cap(k), k) for k, t in fields)
    h += '\nprivate:\n' + ''.join('    %s _%s;\n' % (t, k) for k, t in fields) + '};\n\n}  // namespace Codegen::State\n'
    w.add(cls + '.h', h)
    c = '#include "%s%s.h"\n\nnamespace Codegen::State {\n\n%s::%s(%s)\n    : %s {}\n\n}  // namespace Codegen::State\n' % (
        INCLUDE, cls, cls, cls, params, ', '.join('_%s(std::move(%s))' % (k, k) for k, _ in fields))
    w.add(cls + '.cpp', c)


# --- mappers ----------------------------------------------------------------------------------
class Mapper:
    def __init__(self, record, kind, obj, op, keys):
        self.record, self.kind, self.obj, self.op, self.keys = record, kind, obj, op, keys
        self.name = '%sFrom%sMapper' % (record, entity_class(kind))
        self.nested = []  # (reply key, mapper name, creator view or nested selection view, nested kind)


def shared_creator_record(view):
    return view[1:] + '_User'


def collect_mappers():
    mappers = {}

    def mapper_for(op, keys, obj, record=None):
        rec = record or record_name(op, keys, obj)
        name = '%sFrom%sMapper' % (rec, entity_class(obj.gql_type))
        if name in mappers:
            return mappers[name]
        m = Mapper(rec, obj.gql_type, obj, op, keys)
        mappers[name] = m
        for key, t in obj.fields:
            if is_entity(t):
                if obj.shared_creator and key == 'createdBy':
                    creator = shared_creator_record(obj.shared_creator)
                    nm = mapper_for(creator.split('_')[0], None, t, record=creator)
                    m.nested.append((key, nm, obj.shared_creator, t.gql_type))
                    mapper_for(op, keys + [key], t)  # the selection's own creator mapper, which no one holds
                else:
                    nm = mapper_for(op, keys + [key], t)
                    m.nested.append((key, nm, 'I' + path_name(op, keys + [key]), t.gql_type))
        return m

    per_op = {}

    def walk(op, keys, t, found):
        if isinstance(t, ListOf):
            walk(op, keys, t.element, found)
        elif is_entity(t):
            m = mapper_for(op, keys, t)
            stack = [m]
            while stack:
                x = stack.pop(0)
                if x not in found:
                    found.append(x)
                stack.extend(n for _, n, _, _ in x.nested)
        elif isinstance(t, Obj):
            for key, ft in t.fields:
                walk(op, keys + [key], ft, found)

    for op, _, _ in OPERATIONS:
        found = []
        for key, t in SELECTIONS[op]:
            walk(op, [key], t, found)
        per_op[op] = found
    return mappers, per_op


def record_value(key, cpp_record_type, source):
    """Expression turning an entity field into the record's field."""
    if cpp_record_type == 'std::string':
        return 'RequireText(%s, "%s")' % (source, key)
    return source


def emit_mapper(w, m, record_types):
    fields = record_types[m.record]
    h = '#pragma once\n\n#include "%s%s.h"\n#include "%s%s.h"\n' % (OPS_INCLUDE, m.record, INCLUDE, entity_class(m.kind))
    h += '#include "platform/graphql/EntityStore.h"\n\n#include <memory>\n#include <optional>\n\nnamespace Codegen::State {\n\n'
    h += ''.join('class %s;\n' % n.name for _, n, _, _ in m.nested) + ('\n' if m.nested else '')
    h += '// Turns a stored %s into a %s. Reads only immutable snapshots; any thread.\n' % (entity_class(m.kind), m.record)
    h += 'class %s final {\npublic:\n' % m.name
    params = ['std::shared_ptr<platform::graphql::EntityStore> entityStore'] + [
        'std::shared_ptr<const %s> %s' % (n.name, low(n.name)) for _, n, _, _ in m.nested]
    h += '    %s%s(%s);\n\n' % ('explicit ' if len(params) == 1 else '', m.name, ', '.join(params))
    h += '    // No snapshot: the store\'s current one.\n'
    h += '    std::shared_ptr<const %s> Map(const %s& entity,\n        const std::optional<platform::graphql::EntityStoreSnapshot>& snapshot = std::nullopt) const;\n' % (
        m.record, entity_class(m.kind))
    for key, n, view, kind in m.nested:
        h += '    std::shared_ptr<const %s> Map%s(const std::optional<platform::graphql::EntityId>& id,\n        const platform::graphql::EntityStoreSnapshot& snapshot) const;\n' % (view, view)
    h += '\nprivate:\n    std::shared_ptr<platform::graphql::EntityStore> _entityStore;\n'
    h += ''.join('    std::shared_ptr<const %s> _%s;\n' % (n.name, low(n.name)) for _, n, _, _ in m.nested)
    h += '};\n\n}  // namespace Codegen::State\n'
    w.add(m.name + '.h', h)
    c = '#include "%s%s.h"\n\n' % (INCLUDE, m.name) + ''.join('#include "%s%s.h"\n' % (INCLUDE, n.name) for _, n, _, _ in m.nested)
    c += '#include "backend/state/MappingRules.h"\n\nnamespace Codegen::State {\n\n'
    c += '%s::%s(%s)\n    : _entityStore(std::move(entityStore))%s {\n' % (
        m.name, m.name, ', '.join(params), ''.join(', _%s(std::move(%s))' % (low(n.name), low(n.name)) for _, n, _, _ in m.nested))
    c += '    if (!_entityStore) throw platform::graphql::ArgumentNullException("entityStore");\n'
    c += ''.join('    if (!_%s) throw platform::graphql::ArgumentNullException("%s");\n' % (low(n.name), low(n.name)) for _, n, _, _ in m.nested)
    c += '}\n\n'
    c += 'std::shared_ptr<const %s> %s::Map(const %s& entity,\n    const std::optional<platform::graphql::EntityStoreSnapshot>& snapshot) const {\n' % (
        m.record, m.name, entity_class(m.kind))
    if m.nested:
        c += '    platform::graphql::EntityStoreSnapshot current = snapshot ? *snapshot : _entityStore->CurrentSnapshot();\n'
    else:
        c += '    (void)snapshot;\n'
    nested_keys = {k: (n, v) for k, n, v, _ in m.nested}
    args = []
    for key, t in fields:
        if key in nested_keys:
            args.append('Map%s(entity.%s(), current)' % (nested_keys[key][1], cap(key)))
        else:
            args.append(record_value(key, t, 'entity.%s()' % cap(key)))
    c += '    return std::make_shared<const %s>(\n        %s);\n}\n\n' % (m.record, ',\n        '.join(args))
    for key, n, view, kind in m.nested:
        c += 'std::shared_ptr<const %s> %s::Map%s(const std::optional<platform::graphql::EntityId>& id,\n    const platform::graphql::EntityStoreSnapshot& snapshot) const {\n' % (view, m.name, view)
        c += '    if (!id) return nullptr;\n    return _%s->Map(*LookUp<%s>(*id, "%s", snapshot));\n}\n\n' % (low(n.name), entity_class(kind), kind)
    c += '}  // namespace Codegen::State\n'
    w.add(m.name + '.cpp', c)


# --- per-operation frame: result info, factory, builder --------------------------------------
def leads_to_entity(t):
    if isinstance(t, ListOf):
        return leads_to_entity(t.element)
    if is_entity(t):
        return True
    return isinstance(t, Obj) and any(leads_to_entity(ft) for _, ft in t.fields)


def root_data_type(t):
    if isinstance(t, ListOf):
        return 'std::shared_ptr<const std::vector<std::shared_ptr<const %sData>>>' % t.element.gql_type
    return 'std::shared_ptr<const %sData>' % t.gql_type


def data_types_in(t, out):
    if isinstance(t, ListOf):
        data_types_in(t.element, out)
    elif isinstance(t, Obj):
        if not is_entity(t):
            out.add(t.gql_type)
        for _, ft in t.fields:
            data_types_in(ft, out)


def emit_info(w, op, roots):
    cls = op + 'ResultInfo'
    types = set()
    for _, t in roots:
        data_types_in(t, types)
    h = '#pragma once\n\n' + ''.join('#include "%s%sData.h"\n' % (INCLUDE, d) for d in sorted(types))
    h += '#include "platform/graphql/IOperationResultDataInfo.h"\n\n#include <memory>\n#include <set>\n\nnamespace Codegen::State {\n\n'
    h += '// What one reply of "%s" produced: its root data, the entity ids it touched and the store version.\n' % op
    h += 'class %s final : public platform::graphql::IOperationResultDataInfo {\npublic:\n' % cls
    params = ['%s %s' % (root_data_type(t), low(k)) for k, t in roots] + [
        'std::shared_ptr<const std::set<platform::graphql::EntityId>> entityIds', 'uint64_t version']
    h += '    // ArgumentNullException("entityIds") when the id collection is missing.\n'
    h += '    %s(%s);\n\n' % (cls, ', '.join(params))
    h += '    const std::set<platform::graphql::EntityId>& EntityIds() const override { return *_entityIds; }\n'
    h += '    uint64_t Version() const override { return _version; }\n'
    h += '    std::shared_ptr<const platform::graphql::IOperationResultDataInfo> WithVersion(uint64_t version) const override;\n\n'
    h += ''.join('    const %s& %s() const { return _%s; }\n' % (root_data_type(t), cap(k), low(k)) for k, t in roots)
    h += '\nprivate:\n    std::shared_ptr<const std::set<platform::graphql::EntityId>> _entityIds;\n    uint64_t _version;\n'
    h += ''.join('    %s _%s;\n' % (root_data_type(t), low(k)) for k, t in roots) + '};\n\n}  // namespace Codegen::State\n'
    w.add(cls + '.h', h)
    c = '#include "%s%s.h"\n\n#include "platform/graphql/Exceptions.h"\n\nnamespace Codegen::State {\n\n' % (INCLUDE, cls)
    c += '%s::%s(%s)\n    : _entityIds(std::move(entityIds)), _version(version)%s {\n' % (
        cls, cls, ', '.join(params), ''.join(', _%s(std::move(%s))' % (low(k), low(k)) for k, _ in roots))
    c += '    if (!_entityIds) throw platform::graphql::ArgumentNullException("entityIds");\n}\n\n'
    c += 'std::shared_ptr<const platform::graphql::IOperationResultDataInfo> %s::WithVersion(uint64_t version) const {\n' % cls
    c += '    return std::make_shared<const %s>(%s_entityIds, version);\n}\n\n}  // namespace Codegen::State\n' % (
        cls, ''.join('_%s, ' % low(k) for k, _ in roots))
    w.add(cls + '.cpp', c)


def view_of(op, keys, obj):
    return 'I' + path_name(op, keys)


def emit_factory(w, op, roots, mappers, record_types):
    cls = op + 'ResultFactory'
    result = 'I%sResult' % op
    info = op + 'ResultInfo'
    h = '#pragma once\n\n#include "%s%sResult.h"\n#include "%s%s.h"\n' % (OPS_INCLUDE, op, INCLUDE, info)
    h += ''.join('#include "%s%s.h"\n' % (INCLUDE, m.name) for m in mappers)
    h += '#include "platform/graphql/EntityStore.h"\n#include "platform/graphql/IOperationResultDataFactory.h"\n\n'
    h += '#include <memory>\n#include <optional>\n\nnamespace Codegen::State {\n\n'
    h += '// Makes the result records of "%s" from a result info and a store snapshot. Stateless; any thread.\n' % op
    h += 'class %s final : public platform::graphql::ITypedOperationResultDataFactory<%s> {\npublic:\n' % (cls, result)
    params = ['std::shared_ptr<platform::graphql::EntityStore> entityStore'] + [
        'std::shared_ptr<const %s> %s' % (m.name, low(m.name)) for m in mappers]
    h += '    %s%s(%s);\n\n' % ('explicit ' if len(params) == 1 else '', cls, ', '.join(params))
    h += '    // No snapshot: the store\'s current one. ArgumentException("%s expected.") for another info.\n' % info
    h += '    std::shared_ptr<const %s> Create(const std::shared_ptr<const platform::graphql::IOperationResultDataInfo>& dataInfo,\n' % result
    h += '        const std::optional<platform::graphql::EntityStoreSnapshot>& snapshot) const override;\n\nprivate:\n'
    decls, defs = [], []

    def gen(keys, t, required):
        """Declares the mapping function of one level; returns (function name, C++ return type)."""
        if isinstance(t, ListOf):
            ename, etype = gen(keys, t.element, t.element.required)
            fname = 'Map%sArray' % view_of(op, keys, t.element)
            ret = 'std::shared_ptr<const std::vector<%s>>' % etype
            src = 'std::shared_ptr<const std::vector<std::shared_ptr<const %sData>>>' % t.element.gql_type
            decls.append('    %s %s(const %s& list, const platform::graphql::EntityStoreSnapshot& snapshot) const;\n' % (ret, fname, src))
            defs.append('%s %s::%s(const %s& list, const platform::graphql::EntityStoreSnapshot& snapshot) const {\n'
                        '    if (!list) return nullptr;\n    auto mapped = std::make_shared<std::vector<%s>>();\n'
                        '    for (const auto& element : *list) mapped->push_back(%s(element, snapshot));\n    return mapped;\n}\n\n' % (
                            ret, cls, fname, src, etype, ename))
            return fname, ret
        view = view_of(op, keys, t)
        ret = 'std::shared_ptr<const %s>' % view
        if is_entity(t):
            m = [x for x in mappers if x.record == record_name(op, keys, t)][0]
            fname = 'Map%s' % view
            decls.append('    %s %s(const std::optional<platform::graphql::EntityId>& id, const platform::graphql::EntityStoreSnapshot& snapshot) const;\n' % (ret, fname))
            defs.append('%s %s::%s(const std::optional<platform::graphql::EntityId>& id, const platform::graphql::EntityStoreSnapshot& snapshot) const {\n'
                        '    if (!id) return nullptr;\n    return _%s->Map(*LookUp<%s>(*id, "%s", snapshot));\n}\n\n' % (
                            ret, cls, fname, low(m.name), entity_class(t.gql_type), t.gql_type))
            return fname, ret
        rec = record_name(op, keys, t)
        fname = ('MapNonNullable%s' if required else 'Map%s') % view
        src = 'std::shared_ptr<const %sData>' % t.gql_type
        args = []
        for (key, ft), (_, rtype) in zip(t.fields, record_types[rec]):
            if isinstance(ft, (Obj, ListOf)):
                sub, _ = gen(keys + [key], ft, getattr(ft, 'required', False))
                args.append('%s(data->%s(), snapshot)' % (sub, cap(key)))
            elif rtype == 'std::string':
                args.append('RequireText(data->%s(), "%s")' % (cap(key), key))
            elif rtype in ('int32_t', 'double', 'bool', 'platform::graphql::DateTimeOffset'):
                args.append('Require(data->%s(), "%s")' % (cap(key), key))
            else:
                args.append('data->%s()' % cap(key))
        decls.append('    %s %s(const %s& data, const platform::graphql::EntityStoreSnapshot& snapshot) const;\n' % (ret, fname, src))
        body = '%s %s::%s(const %s& data, const platform::graphql::EntityStoreSnapshot& snapshot) const {\n' % (ret, cls, fname, src)
        body += '    (void)snapshot;\n' if not any(isinstance(ft, (Obj, ListOf)) for _, ft in t.fields) else ''
        if not required:
            body += '    if (!data) return nullptr;\n'
        body += '    RequireTypename(data->__typename(), "%s");\n' % t.gql_type
        body += '    return std::make_shared<const %s>(\n        %s);\n}\n\n' % (rec, ',\n        '.join(args))
        defs.append(body)
        return fname, ret

    root_fns = [gen([k], t, getattr(t, 'required', False))[0] for k, t in roots]
    h += ''.join(decls)
    h += '\n    std::shared_ptr<platform::graphql::EntityStore> _entityStore;\n'
    h += ''.join('    std::shared_ptr<const %s> _%s;\n' % (m.name, low(m.name)) for m in mappers)
    h += '};\n\n}  // namespace Codegen::State\n'
    w.add(cls + '.h', h)
    c = '#include "%s%s.h"\n\n#include "backend/state/MappingRules.h"\n\nnamespace Codegen::State {\n\n' % (INCLUDE, cls)
    c += '%s::%s(%s)\n    : _entityStore(std::move(entityStore))%s {\n' % (
        cls, cls, ', '.join(params), ''.join(', _%s(std::move(%s))' % (low(m.name), low(m.name)) for m in mappers))
    c += '    if (!_entityStore) throw platform::graphql::ArgumentNullException("entityStore");\n'
    c += ''.join('    if (!_%s) throw platform::graphql::ArgumentNullException("%s");\n' % (low(m.name), low(m.name)) for m in mappers)
    c += '}\n\n'
    c += 'std::shared_ptr<const %s> %s::Create(const std::shared_ptr<const platform::graphql::IOperationResultDataInfo>& dataInfo,\n' % (result, cls)
    c += '    const std::optional<platform::graphql::EntityStoreSnapshot>& snapshot) const {\n'
    c += '    platform::graphql::EntityStoreSnapshot current = snapshot ? *snapshot : _entityStore->CurrentSnapshot();\n'
    c += '    const auto* info = dynamic_cast<const %s*>(dataInfo.get());\n' % info
    c += '    if (info == nullptr) throw platform::graphql::ArgumentException("%s expected.");\n' % info
    c += '    return std::make_shared<const %sResult>(\n        %s);\n}\n\n' % (
        op, ',\n        '.join('%s(info->%s(), current)' % (fn, cap(k)) for fn, (k, _) in zip(root_fns, roots)))
    c += ''.join(defs) + '}  // namespace Codegen::State\n'
    w.add(cls + '.cpp', c)


LEAF = {  # GraphQL type -> (reader name, scalar, C++ result)
    'ID!': ('DeserializeNonNullableString', 'text!', 'std::string'),
    'String!': ('DeserializeNonNullableString', 'text!', 'std::string'),
    'String': ('DeserializeString', 'text', 'std::optional<std::string>'),
    'AnyObject': ('DeserializeString', 'text', 'std::optional<std::string>'),
    'Int!': ('DeserializeNonNullableInt32', 'Int', 'int32_t'),
    'Float!': ('DeserializeNonNullableDouble', 'Float', 'double'),
    'Float': ('DeserializeDouble', 'Float', 'std::optional<double>'),
    'Boolean!': ('DeserializeNonNullableBoolean', 'Boolean', 'bool'),
    'Boolean': ('DeserializeBoolean', 'Boolean', 'std::optional<bool>'),
    'DateTime!': ('DeserializeNonNullableDateTimeOffset', 'DateTime', 'platform::graphql::DateTimeOffset'),
    'DateTime': ('DeserializeDateTimeOffset', 'DateTime', 'std::optional<platform::graphql::DateTimeOffset>'),
    'Object': ('DeserializeJsonDocument', 'Object', 'platform::graphql::JsonDocument'),
    '[String!]': ('DeserializeStringNonNullableArray', 'text!', 'std::shared_ptr<const std::vector<std::string>>'),
}
LEAF_RULE = {
    'DeserializeNonNullableString': 'NonNullableText', 'DeserializeString': 'NullableText',
    'DeserializeNonNullableInt32': 'NonNullableInt32', 'DeserializeNonNullableDouble': 'NonNullableDouble',
    'DeserializeDouble': 'NullableDouble', 'DeserializeNonNullableBoolean': 'NonNullableBoolean',
    'DeserializeBoolean': 'NullableBoolean', 'DeserializeNonNullableDateTimeOffset': 'NonNullableDateTime',
    'DeserializeDateTimeOffset': 'NullableDateTime', 'DeserializeJsonDocument': 'JsonDocumentValue',
    'DeserializeStringNonNullableArray': 'NonNullableTextArray',
}


def leaf_parser(reader, scalar, order, op_types):
    if scalar == 'text!':
        return PARSER['ID' if 'ID' in order else 'String'][0]
    if scalar == 'text':
        if 'AnyObject' in op_types:
            return PARSER['AnyObject'][0]
        return PARSER['String' if 'String' in order else 'ID'][0]
    return PARSER[scalar][0]


def emit_builder(w, op, variables, roots):
    cls = op + 'Builder'
    result = 'I%sResult' % op
    order = parser_order(op, variables)
    entity_op = any(leads_to_entity(t) for _, t in roots)
    op_types = set()

    def scan(t):
        if isinstance(t, ListOf):
            scan(t.element)
        elif isinstance(t, Obj):
            for _, ft in t.fields:
                scan(ft)
        else:
            op_types.add(t.rstrip('!'))
    for _, t in roots:
        scan(t)
    decls, defs, leafs, includes = [], [], set(), set()
    S = 'platform::graphql::EntityStoreUpdateSession* session, const platform::graphql::Json* value, std::set<platform::graphql::EntityId>& entityIds'

    def read_expr(keys, key, t, owner=None):
        prop = 'platform::graphql::JsonReader::GetOptionalProperty(*value, "%s")' % key
        if isinstance(t, (Obj, ListOf)):
            # a fragment's creator update bears the name of the fragment's creator view
            shared = owner.shared_creator if owner is not None and owner.shared_creator and key == 'createdBy' else None
            return '%s(session, %s, entityIds)' % (gen(keys + [key], t, getattr(t, 'required', False), shared), prop)
        reader = LEAF[t][0]
        leafs.add(t)
        return '%s(%s)' % (reader, prop)

    def gen(keys, t, required, name_view=None):
        if isinstance(t, ListOf):
            el = gen(keys, t.element, t.element.required)
            fname = 'Deserialize%sArray' % view_of(op, keys, t.element)
            ret = 'std::shared_ptr<const std::vector<std::shared_ptr<const %sData>>>' % t.element.gql_type
            decls.append('    %s %s(%s) const;\n' % (ret, fname, S))
            body = '%s %s::%s(%s) const {\n' % (ret, cls, fname, S)
            if t.required:
                body += '    if (value == nullptr) throw platform::graphql::ArgumentNullException();\n'
            else:
                body += '    if (value == nullptr) return nullptr;\n'
            body += '    if (!value->is_array()) throw platform::graphql::InvalidOperationException("A list was expected.");\n'
            body += '    auto list = std::make_shared<std::vector<std::shared_ptr<const %sData>>>();\n' % t.element.gql_type
            body += '    for (const auto& element : *value) list->push_back(%s(session, &element, entityIds));\n    return list;\n}\n\n' % el
            defs.append(body)
            return fname
        if is_entity(t):
            kind = t.gql_type
            ent = entity_class(kind)
            includes.add(ent)
            fname = 'Update%sEntity' % (name_view or view_of(op, keys, t))
            if any(' %s(' % fname in d for d in decls):
                return fname
            decls.append('    std::optional<platform::graphql::EntityId> %s(%s) const;\n' % (fname, S))
            body = 'std::optional<platform::graphql::EntityId> %s::%s(%s) const {\n' % (cls, fname, S)
            body += '    if (value == nullptr) return std::nullopt;\n'
            body += '    platform::graphql::EntityId id = _idSerializer->Parse(*value);\n    entityIds.insert(id);\n'
            body += '    BuildRules::RequireKind(id, "%s");\n' % kind
            body += '    std::shared_ptr<const %s> stored = session->CurrentSnapshot().GetEntity<%s>(id);\n' % (ent, ent)
            selected = dict(t.fields)
            args = []
            for key, etype in ENTITIES[kind]:
                if key in selected:
                    body += '    auto %s = %s;\n' % (key, read_expr(keys, key, selected[key], t))
                    args.append(key)
                else:
                    args.append('stored ? stored->%s() : %s{}' % (cap(key), etype))
            body += '    session->SetEntity(id, std::make_shared<const %s>(\n        %s));\n    return id;\n}\n\n' % (ent, ',\n        '.join(args))
            defs.append(body)
            return fname
        data = t.gql_type + 'Data'
        includes.add(data)
        fname = ('DeserializeNonNullable%s' if required else 'Deserialize%s') % view_of(op, keys, t)
        ret = 'std::shared_ptr<const %s>' % data
        decls.append('    %s %s(%s) const;\n' % (ret, fname, S))
        body = '%s %s::%s(%s) const {\n' % (ret, cls, fname, S)
        body += '    if (value == nullptr) %s;\n' % ('throw platform::graphql::ArgumentNullException()' if required else 'return nullptr')
        if not any(isinstance(ft, (Obj, ListOf)) for _, ft in t.fields):
            body += '    (void)session;\n    (void)entityIds;\n'
        body += '    std::string typeName = BuildRules::ReadTypename(*value, "%s");\n' % t.gql_type
        selected = []
        for key, ft in t.fields:
            body += '    auto %s = %s;\n' % (key, read_expr(keys, key, ft))
            selected.append(key)
        args = ['std::move(typeName)']
        for key, ctype, _ in DATA_TYPES[t.gql_type]:
            args.append(key if key in selected else '%s{}' % ctype)
        body += '    return std::make_shared<const %s>(%s);\n}\n\n' % (data, ', '.join(args))
        defs.append(body)
        return fname

    root_fns = [(k, t, gen([k], t, getattr(t, 'required', False))) for k, t in roots]
    h = '#pragma once\n\n#include "%s%sResult.h"\n#include "%s%sResultInfo.h"\n' % (OPS_INCLUDE, op, INCLUDE, op)
    h += '#include "platform/graphql/EntityStore.h"\n#include "platform/graphql/IEntityIdSerializer.h"\n'
    h += '#include "platform/graphql/IOperationResultBuilder.h"\n#include "platform/graphql/ISerializerResolver.h"\n\n'
    h += '#include <memory>\n#include <set>\n#include <utility>\n\nnamespace Codegen::State {\n\n'
    h += '// Turns replies of "%s" into operation results%s. Never fails for a reply:\n' % (
        op, ', merging its objects with identity into the entity store inside one update' if entity_op else '')
    h += '// every failure of reading it becomes one client error. Stateless; any thread, also concurrently.\n'
    h += 'class %s final : public platform::graphql::IOperationResultBuilder<%s> {\npublic:\n' % (cls, result)
    h += '    %s(std::shared_ptr<platform::graphql::EntityStore> entityStore,\n' % cls
    h += '        std::shared_ptr<const platform::graphql::IEntityIdSerializer> idSerializer,\n'
    h += '        std::shared_ptr<const platform::graphql::ITypedOperationResultDataFactory<%s>> resultDataFactory,\n' % result
    h += '        const platform::graphql::ISerializerResolver& serializerResolver);\n\n'
    h += '    platform::graphql::OperationResult<%s> Build(const platform::graphql::Response& response) const override;\n' % result
    h += '    std::pair<std::shared_ptr<const %s>, std::shared_ptr<const %sResultInfo>> BuildData(const platform::graphql::Json& data) const;\n\nprivate:\n' % (result, op)
    h += ''.join(decls)
    leaf_readers = sorted({LEAF[t][0]: t for t in leafs}.items())
    for reader, t in leaf_readers:
        h += '    %s %s(const platform::graphql::Json* value) const;\n' % (LEAF[t][2], reader)
    h += '\n    std::shared_ptr<platform::graphql::EntityStore> _entityStore;\n'
    h += '    std::shared_ptr<const platform::graphql::IEntityIdSerializer> _idSerializer;\n'
    h += '    std::shared_ptr<const platform::graphql::ITypedOperationResultDataFactory<%s>> _resultDataFactory;\n' % result
    h += ''.join('    std::shared_ptr<platform::graphql::ILeafValueParser<%s, %s>> %s;\n' % (PARSER[s][1], PARSER[s][2], PARSER[s][0]) for s in order)
    h += '};\n\n}  // namespace Codegen::State\n'
    w.add(cls + '.h', h)

    c = '#include "%s%s.h"\n\n' % (INCLUDE, cls) + ''.join('#include "%s%s.h"\n' % (INCLUDE, i) for i in sorted(includes))
    c += '#include "backend/state/BuildRules.h"\n\nnamespace Codegen::State {\n\n'
    c += '%s::%s(std::shared_ptr<platform::graphql::EntityStore> entityStore,\n' % (cls, cls)
    c += '    std::shared_ptr<const platform::graphql::IEntityIdSerializer> idSerializer,\n'
    c += '    std::shared_ptr<const platform::graphql::ITypedOperationResultDataFactory<%s>> resultDataFactory,\n' % result
    c += '    const platform::graphql::ISerializerResolver& serializerResolver)\n'
    c += '    : _entityStore(std::move(entityStore)), _idSerializer(std::move(idSerializer)), _resultDataFactory(std::move(resultDataFactory)) {\n'
    c += '    if (!_entityStore) throw platform::graphql::ArgumentNullException("entityStore");\n'
    c += '    if (!_idSerializer) throw platform::graphql::ArgumentNullException("idSerializer");\n'
    c += '    if (!_resultDataFactory) throw platform::graphql::ArgumentNullException("resultDataFactory");\n'
    c += ''.join('    %s = serializerResolver.GetLeafValueParser<%s, %s>("%s");\n' % (PARSER[s][0], PARSER[s][1], PARSER[s][2], s) for s in order)
    c += '}\n\n'
    c += 'platform::graphql::OperationResult<%s> %s::Build(const platform::graphql::Response& response) const {\n' % (result, cls)
    c += '    return BuildRules::Build<%s>(response, _resultDataFactory, [this](const platform::graphql::Json& data) { return BuildData(data); });\n}\n\n' % result
    c += 'std::pair<std::shared_ptr<const %s>, std::shared_ptr<const %sResultInfo>> %s::BuildData(const platform::graphql::Json& data) const {\n' % (result, op, cls)
    c += '    const platform::graphql::Json* value = &data;\n'
    c += '    auto entityIds = std::make_shared<std::set<platform::graphql::EntityId>>();\n'
    c += '    platform::graphql::EntityStoreSnapshot snapshot;\n'
    for k, t, fn in root_fns:
        c += '    %s %s;\n' % (root_data_type(t), low(k))
    # Roots without entities are read inside the update too (after the entity roots), so that a
    # reply failing there commits nothing: no entity and no new version reach the store.
    c += '    _entityStore->Update([&](platform::graphql::EntityStoreUpdateSession& update) {\n'
    if entity_op:
        c += '        platform::graphql::EntityStoreUpdateSession* session = &update;\n'
    for k, t, fn in root_fns:
        if leads_to_entity(t):
            c += '        %s = %s(session, platform::graphql::JsonReader::GetOptionalProperty(*value, "%s"), *entityIds);\n' % (low(k), fn, k)
    if any(not leads_to_entity(t) for _, t, _ in root_fns):
        c += '        platform::graphql::EntityStoreUpdateSession* noSession = nullptr;\n'
    for k, t, fn in root_fns:
        if not leads_to_entity(t):
            c += '        %s = %s(noSession, platform::graphql::JsonReader::GetOptionalProperty(*value, "%s"), *entityIds);\n' % (low(k), fn, k)
    c += '        snapshot = update.CurrentSnapshot();\n    });\n'
    c += '    auto info = std::make_shared<const %sResultInfo>(%sentityIds, snapshot.Version());\n' % (op, ''.join('%s, ' % low(k) for k, _, _ in root_fns))
    c += '    return {_resultDataFactory->Create(info, std::nullopt), info};\n}\n\n'
    c += ''.join(defs)
    for reader, t in leaf_readers:
        scalar = LEAF[t][1]
        c += '%s %s::%s(const platform::graphql::Json* value) const {\n    return BuildRules::%s(*%s, value);\n}\n\n' % (
            LEAF[t][2], cls, reader, LEAF_RULE[reader], leaf_parser(reader, scalar, order, op_types))
    c += '}  // namespace Codegen::State\n'
    w.add(cls + '.cpp', c)


DATA_TYPES = collect_data_types()


def generate_state(w, records):
    record_types = {r.name: r.fields for r in records}
    for t, fields in DATA_TYPES.items():
        emit_data(w, t, fields)
    for kind, fields in ENTITIES.items():
        emit_entity(w, kind, fields)
    mappers, per_op = collect_mappers()
    for m in mappers.values():
        emit_mapper(w, m, record_types)
    for op, _kind, variables in OPERATIONS:
        roots = SELECTIONS[op]
        emit_info(w, op, roots)
        emit_factory(w, op, roots, per_op[op], record_types)
        emit_builder(w, op, variables, roots)
    emit_wiring(w, mappers, per_op)
    return mappers, per_op


def emit_wiring(w, mappers, per_op):
    ops = [(n, k) for n, k, _ in OPERATIONS]
    h = '#pragma once\n\n#include "backend/operations/generated/GQLClient.h"\n#include "backend/state/GQLClientStoreAccessor.h"\n'
    h += '#include "platform/graphql/ClientError.h"\n#include "platform/graphql/EntityStore.h"\n#include "platform/graphql/ExecutionStrategy.h"\n'
    h += '#include "platform/graphql/IConnection.h"\n#include "platform/graphql/IHttpClientFactory.h"\n'
    h += '#include "platform/graphql/OperationExecutor.h"\n#include "platform/graphql/OperationStore.h"\n'
    h += '#include "platform/graphql/Response.h"\n#include "platform/graphql/SerializerResolver.h"\n\n'
    h += '#include <functional>\n#include <map>\n#include <memory>\n#include <optional>\n#include <string>\n#include <vector>\n\nnamespace Codegen {\n\n'
    h += '// What the caller gives the typed client.\nstruct GQLClientOptions {\n'
    h += '    // Asked for the client named GQLClient::ClientName for every request, so each request carries\n'
    h += '    // the configuration of that moment. Required unless Connection is given.\n'
    h += '    std::shared_ptr<platform::graphql::IHttpClientFactory> HttpClientFactory;\n'
    h += '    // The caller\'s serializers; a type name is bound to the first serializer met, so these win\n'
    h += '    // over the client\'s own. The client has none for "Object": the caller must supply it.\n'
    h += '    std::vector<std::shared_ptr<platform::graphql::ISerializer>> Serializers;\n'
    h += '    // Every executor\'s default; a Watch call may pass its own.\n'
    h += '    platform::graphql::ExecutionStrategy Strategy = platform::graphql::ExecutionStrategy::NetworkOnly;\n'
    h += '    // Where executions run (default: a thread each).\n'
    h += '    platform::graphql::WorkRunner Runner = &platform::graphql::RunOnNewThread;\n'
    h += '    // Replaces the HTTP connection (tests).\n    std::shared_ptr<platform::graphql::IConnection> Connection;\n};\n\n'
    h += '// What one reply made of an operation result, for diagnostics and tests.\nstruct BuildOutcome {\n'
    h += '    bool HasData = false;\n    std::optional<platform::graphql::ClientErrors> Errors;\n};\n\n'
    h += '// The parts of one typed client, each made once; they live as long as this object.\nstruct GQLClientServices {\n'
    h += '    std::shared_ptr<platform::graphql::EntityStore> EntityStore;\n'
    h += '    std::shared_ptr<platform::graphql::OperationStore> OperationStore;\n'
    h += '    std::shared_ptr<platform::graphql::IConnection> Connection;\n'
    h += '    std::shared_ptr<platform::graphql::SerializerResolver> SerializerResolver;\n'
    h += '    std::shared_ptr<const platform::graphql::IEntityIdSerializer> EntityIdSerializer;\n'
    h += '    std::shared_ptr<State::GQLClientStoreAccessor> StoreAccessor;\n'
    h += '    std::shared_ptr<const GQLClient> Client;\n'
    h += '    // Each operation\'s result builder by operation name.\n'
    h += '    std::map<std::string, std::function<BuildOutcome(const platform::graphql::Response&)>> BuildersByOperation;\n};\n\n'
    h += '// Wires the typed client directly (no container): entity store, operation store, connection,\n'
    h += '// entity mappers, serializers and input formatters, then per operation its result factory,\n'
    h += '// builder, executor and operation object, then the client and the store accessor.\n'
    h += 'class GQLClientServiceCollectionExtensions {\npublic:\n'
    h += '    // Errors of any part (a missing "Object" serializer, a missing HTTP client factory) pass on.\n'
    h += '    static std::shared_ptr<GQLClientServices> AddGQLClient(GQLClientOptions options);\n};\n\n}  // namespace Codegen\n'
    w.add('GQLClientServiceCollectionExtensions.h', h)

    inc = set()
    for m in mappers.values():
        inc.add(m.name)
    for op, kind in ops:
        inc.update([op + 'ResultFactory', op + 'Builder'])
    c = '#include "%sGQLClientServiceCollectionExtensions.h"\n\n' % INCLUDE
    c += ''.join('#include "%s%s.h"\n' % (INCLUDE, i) for i in sorted(inc))
    formatters = [n for n, _ in INPUTS]
    c += ''.join('#include "%s%s.h"\n' % (OPS_INCLUDE, op + kind_suffix(kind)) for op, kind in ops)
    c += ''.join('#include "%s%sInputValueFormatter.h"\n' % (OPS_INCLUDE, f) for f in formatters)
    c += '#include "backend/state/GQLClientEntityIdFactory.h"\n#include "platform/graphql/HttpConnection.h"\n#include "platform/graphql/StandardSerializers.h"\n\n'
    c += 'namespace Codegen {\n\nusing namespace State;\n\n'
    c += 'std::shared_ptr<GQLClientServices> GQLClientServiceCollectionExtensions::AddGQLClient(GQLClientOptions options) {\n'
    c += '    auto services = std::make_shared<GQLClientServices>();\n'
    c += '    auto entityStore = std::make_shared<platform::graphql::EntityStore>();\n    services->EntityStore = entityStore;\n'
    c += '    services->OperationStore = std::make_shared<platform::graphql::OperationStore>(entityStore);\n'
    c += '    services->Connection = options.Connection;\n    if (!services->Connection) {\n'
    c += '        if (!options.HttpClientFactory) throw platform::graphql::ArgumentNullException("httpClientFactory");\n'
    c += '        auto factory = options.HttpClientFactory;\n'
    c += '        services->Connection = std::make_shared<platform::graphql::HttpConnection>([factory] { return factory->CreateClient(GQLClient::ClientName); });\n    }\n\n'
    done, pending = [], list(mappers.values())
    while pending:
        for m in list(pending):
            if all(n in done for _, n, _, _ in m.nested):
                c += '    auto %s = std::make_shared<const %s>(entityStore%s);\n' % (
                    low(m.name), m.name, ''.join(', %s' % low(n.name) for _, n, _, _ in m.nested))
                done.append(m)
                pending.remove(m)
    c += '\n    std::vector<std::shared_ptr<platform::graphql::ISerializer>> serializers = options.Serializers;\n'
    c += '    for (auto& serializer : platform::graphql::CreateStandardSerializers()) serializers.push_back(serializer);\n'
    c += '    serializers.push_back(platform::graphql::CreateTextSerializer("Upload"));\n'
    c += '    serializers.push_back(platform::graphql::CreateTextSerializer("AnyObject"));\n'
    c += ''.join('    serializers.push_back(std::make_shared<%sInputValueFormatter>());\n' % f for f in formatters)
    c += '    services->SerializerResolver = std::make_shared<platform::graphql::SerializerResolver>(serializers);\n'
    c += '    const platform::graphql::ISerializerResolver& resolver = *services->SerializerResolver;\n'
    c += '    auto idSerializer = std::make_shared<const GQLClientEntityIdFactory>();\n    services->EntityIdSerializer = idSerializer;\n\n'
    c += '    std::vector<std::shared_ptr<platform::graphql::IOperationRequestFactory>> requestFactories;\n'
    c += '    std::vector<std::shared_ptr<platform::graphql::IOperationResultDataFactory>> resultFactories;\n'
    for op, kind in ops:
        cls = op + kind_suffix(kind)
        lv = low(op)
        c += '\n    auto %sFactory = std::make_shared<const %sResultFactory>(entityStore%s);\n' % (
            lv, op, ''.join(', %s' % low(m.name) for m in per_op[op]))
        c += '    resultFactories.push_back(std::const_pointer_cast<%sResultFactory>(%sFactory));\n' % (op, lv)
        c += '    auto %sBuilder = std::make_shared<const %sBuilder>(entityStore, idSerializer, %sFactory, resolver);\n' % (lv, op, lv)
        c += '    services->BuildersByOperation["%s"] = [%sBuilder](const platform::graphql::Response& response) {\n' % (op, lv)
        c += '        auto result = %sBuilder->Build(response);\n        return BuildOutcome{result.Data != nullptr, result.Errors};\n    };\n' % lv
        c += '    auto %sExecutor = std::make_shared<const %s::Executor>(\n' % (lv, cls)
        c += '        services->Connection, [%sBuilder] { return %sBuilder; }, services->OperationStore, options.Strategy, options.Runner);\n' % (lv, lv)
        if kind == 'mutation' and op == 'LogOut':
            c += '    auto %sOperation = std::make_shared<%s>(%sExecutor);\n' % (lv, cls, lv)
        else:
            c += '    auto %sOperation = std::make_shared<%s>(%sExecutor, resolver);\n' % (lv, cls, lv)
        c += '    requestFactories.push_back(%sOperation);\n' % lv
    c += '\n    services->Client = std::make_shared<const GQLClient>(%s);\n' % ', '.join('%sOperation' % low(op) for op, _ in ops)
    c += '    services->StoreAccessor = std::make_shared<GQLClientStoreAccessor>(services->OperationStore, entityStore,\n'
    c += '        std::const_pointer_cast<GQLClientEntityIdFactory>(idSerializer), requestFactories, resultFactories);\n'
    c += '    return services;\n}\n\n}  // namespace Codegen\n'
    w.add('GQLClientServiceCollectionExtensions.cpp', c)
