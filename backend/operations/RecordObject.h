#pragma once

#include <cstdint>

namespace Codegen {

// Root of every result record and of every view a record implements. Records compare by value
// with records of exactly their own class, and hash consistently with that.
class RecordObject {
public:
    virtual ~RecordObject() = default;
    // Untyped equality: false for nullptr or another concrete class; true for this very object.
    virtual bool Equals(const RecordObject* obj) const = 0;
    virtual int32_t GetHashCode() const = 0;
};

}  // namespace Codegen
