/*
 * Turns tensor descriptions into readable text: a switch gives the element type's name, and
 * ToString joins it with the tensor's name and dimensions.
 */
#include "platform/nn/TensorInfo.h"

namespace platform::nn {

const char* TensorTypeName(TensorType type) {
    // There is no default label, so compilers that warn about unhandled enumerators can flag a
    // type added without a name.
    switch (type) {
    case TensorType::Float32: return "Float32";
    case TensorType::Float16: return "Float16";
    case TensorType::Int32: return "Int32";
    case TensorType::UInt8: return "UInt8";
    case TensorType::Int64: return "Int64";
    case TensorType::String: return "String";
    case TensorType::Bool: return "Bool";
    case TensorType::Int16: return "Int16";
    case TensorType::Complex64: return "Complex64";
    case TensorType::Int8: return "Int8";
    case TensorType::Float64: return "Float64";
    }
    return "Unknown";
}

std::string TensorInfo::ToString() const {
    std::string text = "name: " + name + ", type: " + TensorTypeName(type) + ", shape: [";
    for (size_t i = 0; i < shape.size(); ++i) {
        // An empty shape gives "shape: []".
        if (i > 0) text += ", ";
        text += std::to_string(shape[i]);
    }
    return text + "]";
}

}  // namespace platform::nn
