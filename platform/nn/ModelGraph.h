#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/nn/TensorInfo.h"

namespace platform::nn {

// A .tflite model read into plain values, checked for everything the interpreter relies on:
// the flatbuffer is verified first, then every index, buffer size, operator parameter and shape
// (each operator's output shape is worked out from its inputs and must equal the declared one).
// Sparse constants are expanded to dense values here and their DENSIFY dropped; float16
// constants behind DEQUANTIZE are converted to float32 and the DEQUANTIZE dropped. Operators whose
// results reach no model output are dropped.
// Parse throws InterpreterError naming the first fault found.
class ModelGraph {
public:
    enum class OpKind {
        Conv2D,
        DepthwiseConv2D,
        PRelu,
        Add,
        MaxPool2D,
        Pad,
        ResizeBilinear,
        Reshape,
        Concatenation,
        Mean,
        FullyConnected,
        Logistic,
        DepthToSpace,
    };

    struct Tensor {
        std::string name;
        TensorType type = TensorType::Float32;
        std::vector<size_t> shape;
        bool isConstant = false;
        std::vector<float> floatData;      // constant Float32 (or converted Float16) values
        std::vector<std::int32_t> intData; // constant Int32 values
        size_t ElementCount() const;
    };

    struct Operator {
        OpKind kind = OpKind::Logistic;
        std::string name;   // the file's operator name, for messages: "CONV_2D"
        int index = 0;      // position in the file's operator list
        std::vector<int> inputs;  // tensor indexes; -1 for an absent optional input
        std::vector<int> outputs;
        // Convolutions and pooling.
        bool samePadding = false;
        int strideH = 1, strideW = 1;
        int dilationH = 1, dilationW = 1;
        int filterH = 1, filterW = 1;  // pooling window
        int depthMultiplier = 1;
        // Fused activation as an output range.
        float outputMin = -std::numeric_limits<float>::infinity();
        float outputMax = std::numeric_limits<float>::infinity();
        // CONCATENATION: non-negative axis.
        int axis = 0;
        // RESIZE_BILINEAR.
        bool alignCorners = false;
        bool halfPixelCenters = false;
        size_t newHeight = 0, newWidth = 0;
        // PAD: per dimension. Also a depthwise convolution's, when the interpreter folds a PAD into it.
        std::vector<size_t> padBefore, padAfter;
        // FULLY_CONNECTED.
        bool keepNumDims = false;
        // DEPTH_TO_SPACE.
        int blockSize = 1;
    };

    static ModelGraph Parse(std::span<const std::uint8_t> modelData);

    std::vector<Tensor> tensors;
    std::vector<Operator> operators;  // in execution order
    std::vector<int> inputs;
    std::vector<int> outputs;
};

}  // namespace platform::nn
