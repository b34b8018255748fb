#pragma once

#include <cstdint>
#include <functional>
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
