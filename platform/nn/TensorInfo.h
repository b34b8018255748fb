#pragma once

#include <string>
#include <vector>

namespace platform::nn {

// Element type of a tensor, numbered as in the model file.
enum class TensorType : int {
    Float32 = 0,
    Float16 = 1,
    Int32 = 2,
    UInt8 = 3,
    Int64 = 4,
    String = 5,
    Bool = 6,
    Int16 = 7,
    Complex64 = 8,
    Int8 = 9,
    Float64 = 10,
};

// "Float32", "Int8", ...; "Unknown" for a value outside the enumeration.
const char* TensorTypeName(TensorType type);

// What the interpreter tells about one input or output tensor.
struct TensorInfo {
    std::string name;
    TensorType type = TensorType::Float32;
    std::vector<int> shape;

    // "name: input_1, type: Float32, shape: [1, 192, 192, 3]"
    std::string ToString() const;
};

}  // namespace platform::nn
