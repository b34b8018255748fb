#!/usr/bin/env python3
"""Writes the schema model (Types.h, Types.cpp) and the schema text (schema.graphql) from
schema-table.json.

    generate.py [--out DIR]

Without --out the files are written beside this script. The output depends on the table alone,
so running it twice gives the same bytes.
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
BUILTIN_SCALARS = {"Int", "Float", "Boolean", "String", "ID"}
PLAIN_SCALARS = {"Int": "int32_t", "Float": "float", "Boolean": "bool"}
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit",
    "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float",
    "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
    "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
    "register", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
    "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
    "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "wchar_t", "while", "xor", "xor_eq",
}
# Model counts the generated model must reach; a table edit that breaks one stops generation.
EXPECTED = {"classes": 248, "outputs": 102, "inputs": 146, "enums": 12, "interfaces": 3,
            "members": 1045, "required": 98, "requiredClasses": 63, "jsonNamed": 390, "plainInput": 18}


class Type:
    """A GraphQL type text: name, non-null flag, list flag and element non-null flag."""

    def __init__(self, text):
        self.text = text
        t = text
        self.non_null = t.endswith("!")
        if self.non_null:
            t = t[:-1]
        self.is_list = t.startswith("[")
        self.elem_non_null = False
        if self.is_list:
            t = t[1:-1]
            self.elem_non_null = t.endswith("!")
            if self.elem_non_null:
                t = t[:-1]
        self.name = t


class Field:
    def __init__(self, name, type_text, args=None, addition=False):
        self.name = name
        self.type = Type(type_text)
        self.args = args or []
        self.addition = addition


class Model:
    def __init__(self, table):
        self.table = table
        self.scalars = [s[0] for s in table["scalars"]]
        self.scalar_docs = {s[0]: s[1] for s in table["scalars"]}
        self.types = []  # (name, kind, implements, fields, addition) in declaration order
        self.by_name = {}
        self.build()

    def add(self, name, kind, fields, implements=(), addition=False):
        entry = {"name": name, "kind": kind, "fields": fields, "implements": list(implements),
                 "addition": addition}
        if name in self.by_name:
            raise SystemExit(f"type {name} declared twice")
        self.types.append(entry)
        self.by_name[name] = entry

    def build(self):
        t = self.table
        classes = t["classes"]

        def fl(pairs):
            return [Field(n, ty) for n, ty in pairs]

        def out_type(f):
            kind = f["kind"]
            plain = f.get("required") and kind in ("Number", "Boolean")
            if kind == "String":
                return "String"
            if kind == "Number":
                return "Float!" if plain else "Float"
            if kind == "Boolean":
                return "Boolean!" if plain else "Boolean"
            if kind == "Date":
                return "DateTime"
            if kind == "Object":
                return "Object"
            if kind == "Pointer":
                return f["target"]
            if kind == "Relation":
                return f["target"] + "Connection"
            raise SystemExit(f"unknown kind {kind}")

        def create_type(f):
            kind = f["kind"]
            req = "!" if f.get("required") else ""
            if kind == "Pointer":
                return f["target"] + "PointerInput" + req
            if kind == "Relation":
                return f["target"] + "RelationInput" + req
            base = {"String": "String", "Number": "Float", "Boolean": "Boolean", "Date": "DateTime",
                    "Object": "Object"}[kind]
            return base + req

        def where_type(f):
            kind = f["kind"]
            if kind in ("Pointer", "Relation"):
                return f["target"] + "RelationWhereInput"
            return {"String": "StringWhereInput", "Number": "NumberWhereInput",
                    "Boolean": "BooleanWhereInput", "Date": "DateWhereInput",
                    "Object": "ObjectWhereInput"}[kind]

        interfaces = {i["name"]: i for i in t["interfaces"]}
        common = interfaces["Node"]["fields"] + interfaces["ParseObject"]["fields"]

        # Object classes, field-value outputs, their interfaces.
        for c in classes:
            own = [Field(f["name"], out_type(f)) for f in c["fields"] if not f.get("inputOnly")]
            self.add(c["name"], "output", fl(common) + own, implements=("ParseObject", "Node"))
        for v in t["valueOutputs"]:
            self.add(v["name"], "output", fl(v["fields"]))
        for name in ("ParseObject", "Node"):
            self.add(name, "interface", fl(interfaces[name]["fields"]))

        # Create, update, pointer, relation and mutation inputs.
        for c in classes:
            self.add(f"Create{c['name']}FieldsInput", "input",
                     [Field("ACL", "AclInput")] + [Field(f["name"], create_type(f)) for f in c["fields"]])
        for c in classes:
            fields = [Field("ACL", "AclInput")]
            for f in c["fields"]:
                fields.append(Field(f["name"], create_type(f).rstrip("!")))
            self.add(f"Update{c['name']}FieldsInput", "input", fields)
        for c in classes:
            self.add(f"{c['name']}PointerInput", "input",
                     [Field("link", "ID"), Field("createAndLink", f"Create{c['name']}FieldsInput")])
        for c in classes:
            self.add(f"{c['name']}RelationInput", "input",
                     [Field("add", "[ID!]"), Field("remove", "[ID!]"),
                      Field("createAndAdd", f"[Create{c['name']}FieldsInput!]")])
        for c in classes:
            n = c["name"]
            self.add(f"Create{n}Input", "input",
                     [Field("fields", f"Create{n}FieldsInput"), Field("clientMutationId", "String")])
            self.add(f"Update{n}Input", "input",
                     [Field("id", "ID!"), Field("fields", f"Update{n}FieldsInput"),
                      Field("clientMutationId", "String")])
            self.add(f"Delete{n}Input", "input", [Field("id", "ID!"), Field("clientMutationId", "String")])
        for v in t["valueInputs"]:
            self.add(v["name"], "input", fl(v["fields"]))

        # Filters.
        for c in classes:
            n = c["name"]
            fields = [Field("objectId", "IdWhereInput"), Field("createdAt", "DateWhereInput"),
                      Field("updatedAt", "DateWhereInput"), Field("ACL", "ObjectWhereInput")]
            fields += [Field(f["name"], where_type(f)) for f in c["fields"]]
            fields += [Field("id", "IdWhereInput")]
            fields += [Field(k, f"[{n}WhereInput!]") for k in ("OR", "AND", "NOR")]
            self.add(f"{n}WhereInput", "input", fields)
        for c in classes:
            n = c["name"]
            self.add(f"{n}RelationWhereInput", "input",
                     [Field("have", f"{n}WhereInput"), Field("haveNot", f"{n}WhereInput"),
                      Field("exists", "Boolean")])
        for v in t["valueFilters"] + t["operands"]:
            self.add(v["name"], "input", fl(v["fields"]))

        # Enumerations.
        for c in classes:
            names = ["objectId", "createdAt", "updatedAt", "ACL"] + [f["name"] for f in c["fields"]] + ["id"]
            values = []
            for n in names:
                values += [n + "_ASC", n + "_DESC"]
            self.add(f"{c['name']}Order", "enum", values)
        for e in t["enums"]:
            self.add(e["name"], "enum", list(e["values"]))

        # Roots, paging, connections, payloads.
        args = t["additions"]["arguments"]
        input_mutations = set(t["additions"]["inputArgumentMutations"])

        def root_args(root, name):
            return [Field(a, ty) for a, ty in args.get(f"{root}.{name}", [])]

        query = [Field("node", "Node")]
        for c in classes:
            query.append(Field(c["lower"], c["name"]))
            query.append(Field(c["lower"] + "s", c["name"] + "Connection!",
                               root_args("Query", c["lower"] + "s")))
        for n, ty in t["queryTail"]:
            query.append(Field(n, ty, root_args("Query", n)))
        for n, ty in t["additions"]["queryFields"]:
            query.append(Field(n, ty, root_args("Query", n), addition=True))
        self.add("Query", "output", query)

        def input_arg(name):
            return [Field("input", name[0].upper() + name[1:] + "Input!")]

        mutation = []
        for c in classes:
            for verb in ("create", "update", "delete"):
                m = verb + c["name"]
                a = input_arg(m) if "classMutations" in input_mutations else []
                mutation.append(Field(m, m[0].upper() + m[1:] + "Payload!", a))
        for m, ty in t["accountMutations"]:
            a = input_arg(m) if m in input_mutations else []
            mutation.append(Field(m, ty + "!", a))
        for m, ty in t["mutationTail"]:
            mutation.append(Field(m, ty, root_args("Mutation", m)))
        self.add("Mutation", "output", mutation)

        for v in t["paging"]:
            self.add(v["name"], "output", fl(v["fields"]))
        for c in classes:
            n = c["name"]
            self.add(f"{n}Connection", "output",
                     [Field("pageInfo", "PageInfo!"), Field("edges", f"[{n}Edge!]"), Field("count", "Int!")])
            self.add(f"{n}Edge", "output", [Field("node", n), Field("cursor", "String!")])
        for c in classes:
            n = c["name"]
            for verb in ("Create", "Update", "Delete"):
                self.add(f"{verb}{n}Payload", "output",
                         [Field(c["lower"], n + "!"), Field("clientMutationId", "String")])
        for v in t["accountInputs"]:
            self.add(v["name"], "input", fl(v["fields"]))
        for v in t["accountPayloads"]:
            self.add(v["name"], "output", fl(v["fields"]))
        for v in t["cloud"] + t["schemaManagement"]:
            self.add(v["name"], v["kind"], fl(v["fields"]))

        self.add("SchemaField", "interface", fl(interfaces["SchemaField"]["fields"]))
        for k in t["schemaFieldKinds"]:
            fields = [Field("name", "String!")]
            if k in ("Pointer", "Relation"):
                fields.append(Field("targetClassName", "String!"))
            self.add(f"Schema{k}Field", "output", fields, implements=("SchemaField",))
        for k in t["schemaFieldInputKinds"]:
            self.add(f"Schema{k}FieldInput", "input", [Field("name", "String!")])

        for v in t["additions"]["types"]:
            self.add(v["name"], "output", fl(v["fields"]), addition=True)

    # Model view of a field.
    def is_enum(self, name):
        e = self.by_name.get(name)
        return e is not None and e["kind"] == "enum"

    def member_kind(self, f):
        ty = f.type
        if ty.is_list:
            return "List"
        if ty.name in PLAIN_SCALARS or self.is_enum(ty.name):
            if ty.name == "Int" and not ty.non_null:
                raise SystemExit(f"nullable Int field {f.name}")
            return "Plain" if ty.non_null else "Optional"
        if ty.name in ("String", "ID"):
            return "Text"
        if ty.name in self.scalars:
            return "Untyped"
        return "Object"

    def value_cpp(self, name):
        if name in PLAIN_SCALARS:
            return PLAIN_SCALARS[name]
        if self.is_enum(name):
            return f"Types::{name}"
        raise SystemExit(name)

    def cpp_type(self, f):
        kind = self.member_kind(f)
        ty = f.type
        if kind == "Plain":
            return self.value_cpp(ty.name)
        if kind == "Optional":
            return f"std::optional<{self.value_cpp(ty.name)}>"
        if kind == "Text":
            return "std::optional<std::string>"
        if kind == "Untyped":
            return "Untyped"
        if kind == "Object":
            return f"std::shared_ptr<Types::{ty.name}>"
        # List: the element type; only Float elements may be absent.
        if ty.name in ("String", "ID"):
            elem = "std::string"
        elif ty.name == "Float":
            elem = "float" if ty.elem_non_null else "std::optional<float>"
        elif ty.name in PLAIN_SCALARS or self.is_enum(ty.name):
            elem = self.value_cpp(ty.name)
        elif ty.name in self.scalars:
            elem = "Untyped"
        else:
            elem = f"std::shared_ptr<Types::{ty.name}>"
        return f"std::shared_ptr<std::vector<{elem}>>"

    def model_types(self):
        return [e for e in self.types if not e["addition"]]


def model_fields(e):
    return [f for f in e["fields"] if not f.addition]


def cpp_name(name):
    return name + "_" if name in CPP_KEYWORDS else name


def check_counts(model):
    ts = model.model_types()
    counts = {k: 0 for k in EXPECTED}
    for e in ts:
        if e["kind"] == "enum":
            counts["enums"] += 1
            continue
        if e["kind"] == "interface":
            counts["interfaces"] += 1
        else:
            counts["classes"] += 1
            counts["outputs" if e["kind"] == "output" else "inputs"] += 1
        fields = model_fields(e)
        # Interface members are the implementing classes' own stored members: counted once.
        if e["kind"] != "interface":
            counts["members"] += len(fields)
        if e["kind"] in ("output", "interface"):
            counts["jsonNamed"] += len(fields)
        else:
            req = [f for f in fields if f.type.non_null]
            counts["required"] += len(req)
            counts["requiredClasses"] += 1 if req else 0
            counts["plainInput"] += sum(1 for f in fields if model.member_kind(f) == "Plain")
    bad = {k: (counts[k], EXPECTED[k]) for k in EXPECTED if counts[k] != EXPECTED[k]}
    if bad:
        raise SystemExit(f"model counts differ from the schema (got, expected): {bad}")


HEADER_NOTE = "// Generated by backend/schema/generate.py from backend/schema/schema-table.json; do not edit.\n"


def write_header(model):
    ts = model.model_types()
    out = [HEADER_NOTE, "#pragma once\n\n",
           '#include "backend/schema/DynamicObject.h"\n',
           '#include "backend/schema/MemberInfo.h"\n\n',
           "#include <cstdint>\n#include <memory>\n#include <optional>\n#include <string>\n#include <vector>\n\n",
           "namespace BackendSchema {\n\n",
           "// The backend's whole GraphQL schema as plain data types, one nested type per GraphQL type.\n",
           "// Nothing validates, converts or copies on access: lists and nested instances are shared.\n",
           "class Types {\n",
           "public:\n",
           "    Types() {}\n\n"]
    for e in ts:
        if e["kind"] == "enum":
            out.append(f"    enum class {e['name']} : int32_t {{\n")
            for i, v in enumerate(e["fields"]):
                out.append(f"        {v} = {i},\n")
            out.append("    };\n")
    out.append("\n")
    for e in ts:
        if e["kind"] != "enum":
            out.append(f"    class {e['name']};\n")
    out.append("};\n")

    # Interfaces first: they are the bases of the classes that implement them.
    order = [e for e in ts if e["kind"] == "interface"] + [e for e in ts if e["kind"] in ("output", "input")]
    for e in order:
        out.append("\n")
        name = e["name"]
        if e["kind"] == "interface":
            out.append(f"// Interface: read-write members only; the implementing classes own the stored values.\n")
            out.append(f"class Types::{name} {{\npublic:\n    virtual ~{name}() = default;\n\n")
            for f in e["fields"]:
                ty = model.cpp_type(f)
                n = cpp_name(f.name)
                out.append(f"    virtual {ty} {n}() const = 0;\n")
                out.append(f"    virtual void {n}({ty} value) = 0;\n")
            out.append(f"\n    // Members in schema order; every one carries the JSON name marker.\n")
            out.append(f"    static const std::vector<MemberInfo<{name}>>& Members();\n")
            out.append("};\n")
            continue
        bases = ", ".join(f"public Types::{b}" for b in e["implements"])
        out.append(f"class Types::{name}" + (f" : {bases}" if bases else "") + " {\npublic:\n")
        out.append(f"    {name}() {{}}\n\n")
        inherited = set()
        for b in e["implements"]:
            inherited |= {f.name for f in model.by_name[b]["fields"]}
        for f in model_fields(e):
            ty = model.cpp_type(f)
            n = cpp_name(f.name)
            ov = " override" if f.name in inherited else ""
            out.append(f"    {ty} {n}() const{ov} {{ return {n}_; }}\n")
            stored = "value" if model.member_kind(f) in ("Plain", "Optional") else "std::move(value)"
            out.append(f"    void {n}({ty} value){ov} {{ {n}_ = {stored}; }}\n")
        out.append("\n")
        if e["kind"] == "input":
            out.append("    // A new dynamic object of the members to send (required, plain and present ones).\n")
            out.append("    DynamicObject GetInputObject() const;\n")
            out.append("    // Members in schema order with their markers.\n")
        else:
            out.append("    // Members in schema order; every one carries the JSON name marker.\n")
        out.append(f"    static const std::vector<MemberInfo<{name}>>& Members();\n\n")
        out.append("private:\n")
        for f in model_fields(e):
            ty = model.cpp_type(f)
            kind = model.member_kind(f)
            init = ""
            if kind == "Plain":
                init = "{}"
            out.append(f"    {ty} {cpp_name(f.name)}_{init};\n")
        out.append("};\n")
    out.append("\n}  // namespace BackendSchema\n")
    return "".join(out)


def write_source(model):
    ts = model.model_types()
    out = [HEADER_NOTE, '#include "backend/schema/Types.h"\n\n', "namespace BackendSchema {\n"]
    for e in ts:
        if e["kind"] == "enum":
            continue
        name = e["name"]
        is_input = e["kind"] == "input"
        out.append(f"\nconst std::vector<MemberInfo<Types::{name}>>& Types::{name}::Members() {{\n")
        out.append(f"    static const std::vector<MemberInfo<Types::{name}>> members{{\n")
        for f in model_fields(e):
            kind = model.member_kind(f)
            required = "true" if is_input and f.type.non_null else "false"
            json_name = "" if is_input else f.name
            n = cpp_name(f.name)
            out.append(f'        {{"{f.name}", MemberKind::{kind}, {required}, "{json_name}", '
                       f"[](const Types::{name}& o) {{ return MemberValue(o.{n}()); }}}},\n")
        out.append("    };\n    return members;\n}\n")
        if is_input:
            out.append(f"\nDynamicObject Types::{name}::GetInputObject() const {{\n"
                       f"    return BuildInputObject(*this, Members());\n}}\n")
    out.append("\n}  // namespace BackendSchema\n")
    return "".join(out)


def sdl_type(model, ty):
    return ty.text


def write_sdl(model):
    out = ["# Generated by backend/schema/generate.py from backend/schema/schema-table.json; do not edit.\n",
           "# Fields and arguments marked '# addition' are not part of the schema model: the client's\n",
           "# documents need them.\n"]
    for s in model.scalars:
        out.append(f'\n"""{model.scalar_docs[s]}"""\nscalar {s}\n')
    for e in model.types:
        name = e["name"]
        kind = e["kind"]
        add = "  # addition" if e["addition"] else ""
        if kind == "enum":
            out.append(f"\nenum {name} {{\n")
            for v in e["fields"]:
                out.append(f"  {v}\n")
            out.append("}\n")
            continue
        keyword = {"output": "type", "input": "input", "interface": "interface"}[kind]
        impl = " implements " + " & ".join(e["implements"]) if e["implements"] else ""
        out.append(f"\n{keyword} {name}{impl} {{{add}\n")
        for f in e["fields"]:
            args = ""
            if f.args:
                args = "(" + ", ".join(f"{a.name}: {a.type.text}" for a in f.args) + ")"
            mark = "  # addition" if (f.args or f.addition) and not e["addition"] else ""
            out.append(f"  {f.name}{args}: {f.type.text}{mark}\n")
        out.append("}\n")
    out.append("\nschema {\n  query: Query\n  mutation: Mutation\n}\n")
    return "".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=HERE)
    args = parser.parse_args()
    with open(os.path.join(HERE, "schema-table.json"), encoding="utf-8") as f:
        model = Model(json.load(f))
    check_counts(model)
    os.makedirs(args.out, exist_ok=True)
    for name, text in (("Types.h", write_header(model)), ("Types.cpp", write_source(model)),
                       ("schema.graphql", write_sdl(model))):
        with open(os.path.join(args.out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
