/*
 * Gives record and input classes two overload families, Hash and Equal, chosen by the static type
 * of each field. Hash strips optionals, pointers and lists, turns what is left into a number and
 * folds it into the running hash through Mix; Equal strips the same wrappers and compares what is
 * inside. The two families must stay in step: values that Equal accepts have to hash alike, so a
 * change to one overload usually needs its counterpart changed too.
 */
#pragma once

#include "backend/operations/RecordObject.h"
#include "platform/graphql/DateTimeOffset.h"
#include "platform/graphql/Json.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Codegen::RecordFields {

// Field-by-field equality and hashing shared by the result records and the input objects.
// Hash contributions are h ^= 397 * hash(value), in 32-bit wrap-around arithmetic; absent values
// contribute nothing, and a list contributes each present element instead of itself.

using platform::graphql::DateTimeOffset;
using platform::graphql::JsonDocument;

inline int32_t ValueHash(const std::string& value) {
    // Any hash stable for the life of the process serves: hashes are never stored or sent.
    return static_cast<int32_t>(static_cast<uint32_t>(std::hash<std::string>()(value)));
}
inline int32_t ValueHash(int32_t value) { return value; }
inline int32_t ValueHash(bool value) { return value ? 1 : 0; }
// Folds the upper half of the bits onto the lower: 1.0 is 0x3FF0000000000000 and gives 0x3FF00000.
// Without the zero check, -0 would give 0x80000000 although Equal treats it as 0.
inline int32_t ValueHash(double value) {
    if (value == 0.0) return 0;  // +0 and -0 alike
    uint64_t bits;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}
inline int32_t ValueHash(const DateTimeOffset& value) { return value.GetHashCode(); }
// Hashes the address, matching the identity test in Equal: two documents with the same content
// count as different.
inline int32_t ValueHash(const JsonDocument& value) {
    return static_cast<int32_t>(static_cast<uint32_t>(std::hash<const void*>()(value.get())));
}
// Needs a non-null pointer, since it is dereferenced unchecked.
template <class TRecord>
int32_t ValueHash(const std::shared_ptr<const TRecord>& value) {
    return value->GetHashCode();
}
template <class TInput>
int32_t ValueHash(const std::shared_ptr<TInput>& value) {
    return value->GetHashCode();
}

// The product is taken unsigned because signed overflow is undefined. With h = 5 and a value hash
// of 1, the result is 5 ^ 397 = 392. XOR ignores order, so lists holding the same elements in
// another order hash alike and only Equal separates them.
inline void Mix(int32_t& h, int32_t valueHash) {
    h = static_cast<int32_t>(static_cast<uint32_t>(h) ^ (397u * static_cast<uint32_t>(valueHash)));
}

template <class T>
void Hash(int32_t& h, const T& value) {
    Mix(h, ValueHash(value));
}
// A present value that hashes to 0, such as false, leaves h as an absent one does; Equal still
// tells them apart.
template <class T>
void Hash(int32_t& h, const std::optional<T>& value) {
    if (value) Mix(h, ValueHash(*value));
}
inline void Hash(int32_t& h, const JsonDocument& value) {
    if (value) Mix(h, ValueHash(value));
}
template <class TRecord>
void Hash(int32_t& h, const std::shared_ptr<const TRecord>& value) {
    if (value) Mix(h, value->GetHashCode());
}
template <class TInput>
void Hash(int32_t& h, const std::shared_ptr<TInput>& value) {
    if (value) Mix(h, value->GetHashCode());
}
template <class TElement>
void Hash(int32_t& h, const std::shared_ptr<const std::vector<TElement>>& list) {
    // A null list and an empty one both leave h unchanged, yet Equal treats them as different.
    if (!list) return;
    for (const auto& element : *list) Hash(h, element);
}
template <class TElement>
void Hash(int32_t& h, const std::optional<std::vector<TElement>>& list) {
    if (!list) return;
    for (const auto& element : *list) Hash(h, element);
}

inline bool Equal(const std::string& a, const std::string& b) { return a == b; }
inline bool Equal(int32_t a, int32_t b) { return a == b; }
inline bool Equal(bool a, bool b) { return a == b; }
inline bool Equal(double a, double b) { return a == b; }  // NaN equals nothing; +0 equals -0
inline bool Equal(const DateTimeOffset& a, const DateTimeOffset& b) { return a == b; }
inline bool Equal(const JsonDocument& a, const JsonDocument& b) { return a == b; }  // identity
template <class T>
bool Equal(const std::optional<T>& a, const std::optional<T>& b) {
    // Once either side is absent, the answer is true only if both are.
    if (!a || !b) return !a && !b;
    return Equal(*a, *b);
}
// Child records compare deeply by their untyped equality, so the classes must match too.
template <class TRecord>
bool Equal(const std::shared_ptr<const TRecord>& a, const std::shared_ptr<const TRecord>& b) {
    if (!a || !b) return !a && !b;
    // The cast selects the untyped overload even if the record class also has a typed one.
    return a->Equals(static_cast<const RecordObject*>(b.get()));
}
// Nested inputs compare by their own typed equality.
template <class TInput>
bool Equal(const std::shared_ptr<TInput>& a, const std::shared_ptr<TInput>& b) {
    if (!a || !b) return !a && !b;
    return a->Equals(b.get());
}
// The Equal overloads for element types must be declared above this template: argument-dependent
// lookup does not search this namespace for standard or built-in types.
template <class TElement>
bool EqualElements(const std::vector<TElement>& a, const std::vector<TElement>& b) {
    // Equal lengths also keep the index into b within range.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!Equal(a[i], b[i])) return false;
    }
    return true;
}
template <class TElement>
bool Equal(const std::shared_ptr<const std::vector<TElement>>& a, const std::shared_ptr<const std::vector<TElement>>& b) {
    if (!a || !b) return !a && !b;
    // A shared list equals itself without a walk, even if it holds NaN; a separate copy of that
    // list would not be equal.
    return a == b || EqualElements(*a, *b);
}
// Lists held by value have no such shortcut, so one containing NaN differs even from itself.
template <class TElement>
bool Equal(const std::optional<std::vector<TElement>>& a, const std::optional<std::vector<TElement>>& b) {
    if (!a || !b) return !a && !b;
    return EqualElements(*a, *b);
}

}  // namespace Codegen::RecordFields
