#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/nn/TfLiteModel_generated.h"

namespace platform::nn::testing {

// Writes small .tflite models for tests. Tensors and operators are collected first and
// serialised by Finish, so options are given as functions that build them.
class TestModelBuilder {
public:
    using Options = std::function<flatbuffers::Offset<void>(flatbuffers::FlatBufferBuilder&)>;

    int AddTensor(std::vector<int> shape, std::string name = {},
                  tflite::TensorType type = tflite::TensorType::FLOAT32);
    int AddConstant(std::vector<int> shape, std::vector<float> values, std::string name = {});
    int AddHalfConstant(std::vector<int> shape, std::vector<std::uint16_t> values, std::string name = {});
    int AddIntConstant(std::vector<int> shape, std::vector<std::int32_t> values, std::string name = {});
    // A sparse level: dense with its size, or compressed rows (segments and indices, 8-bit).
    struct SparseLevel {
        int denseSize = 0;
        std::vector<std::uint8_t> segments, indices;
        static SparseLevel Dense(int size) { return {size, {}, {}}; }
        static SparseLevel Csr(std::vector<std::uint8_t> segments, std::vector<std::uint8_t> indices) {
            return {0, std::move(segments), std::move(indices)};
        }
    };
    struct Sparsity {
        std::vector<int> traversalOrder;
        std::vector<int> blockMap;
        std::vector<SparseLevel> levels;
    };
    // A constant stored sparse: `values` are only the stored (non-zero) elements, in traversal order.
    int AddSparseConstant(std::vector<int> shape, tflite::TensorType type, std::vector<std::uint8_t> values,
                          Sparsity sparsity, std::string name = {});
    // Compressed rows over the last dimension, every other dimension dense: what the converter
    // writes for pruned convolution weights. Zeros of `dense` are left out.
    int AddCsrConstant(std::vector<int> shape, const std::vector<float>& dense, std::string name = {});
    void AddOperator(tflite::BuiltinOperator code, std::vector<int> inputs, std::vector<int> outputs,
                     tflite::BuiltinOptions optionsType = tflite::BuiltinOptions::NONE, Options options = {});
    void SetInputs(std::vector<int> inputs) { inputs_ = std::move(inputs); }
    void SetOutputs(std::vector<int> outputs) { outputs_ = std::move(outputs); }

    std::vector<std::uint8_t> Finish() const;

private:
    struct TensorRecord {
        std::vector<int> shape;
        std::string name;
        tflite::TensorType type;
        std::vector<std::uint8_t> data;
        std::optional<Sparsity> sparsity;
    };
    struct OperatorRecord {
        tflite::BuiltinOperator code;
        std::vector<int> inputs, outputs;
        tflite::BuiltinOptions optionsType;
        Options options;
    };
    int AddRecord(std::vector<int> shape, std::string name, tflite::TensorType type, std::vector<std::uint8_t> data);

    std::vector<TensorRecord> tensors_;
    std::vector<OperatorRecord> operators_;
    std::vector<int> inputs_, outputs_;
};

}  // namespace platform::nn::testing
