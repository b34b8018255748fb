/*
 * Collects tensors and operators in plain vectors, then writes them out as one TFLite FlatBuffer.
 * The Add methods for tensors all end in AddRecord and return an index, which callers pass to
 * AddOperator, SetInputs and SetOutputs. Finish writes the tensors in the same order, so these
 * indices stay valid in the model. Nothing here checks that shapes, data sizes and indices agree,
 * so a test can also build a model that does not fit together.
 */
#include "platform/nn/tests/TestModelBuilder.h"

#include <algorithm>
#include <cstring>

namespace platform::nn::testing {

namespace fb = platform::nn::tflite;

int TestModelBuilder::AddRecord(std::vector<int> shape, std::string name, fb::TensorType type,
                                std::vector<std::uint8_t> data) {
    // The size is read before the record is added, so the number in a default name equals the
    // tensor's index: the third tensor becomes "t2".
    if (name.empty()) name = "t" + std::to_string(tensors_.size());
    tensors_.push_back({std::move(shape), std::move(name), type, std::move(data), std::nullopt});
    return static_cast<int>(tensors_.size() - 1);
}

int TestModelBuilder::AddTensor(std::vector<int> shape, std::string name, fb::TensorType type) {
    return AddRecord(std::move(shape), std::move(name), type, {});
}

// Copies the values as they lie in memory, in the host's byte order; the model format is
// little-endian, so the two agree on little-endian machines.
template <typename T>
static std::vector<std::uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
    if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

int TestModelBuilder::AddConstant(std::vector<int> shape, std::vector<float> values, std::string name) {
    return AddRecord(std::move(shape), std::move(name), fb::TensorType::FLOAT32, Bytes(values));
}

int TestModelBuilder::AddHalfConstant(std::vector<int> shape, std::vector<std::uint16_t> values, std::string name) {
    return AddRecord(std::move(shape), std::move(name), fb::TensorType::FLOAT16, Bytes(values));
}

int TestModelBuilder::AddIntConstant(std::vector<int> shape, std::vector<std::int32_t> values, std::string name) {
    return AddRecord(std::move(shape), std::move(name), fb::TensorType::INT32, Bytes(values));
}

int TestModelBuilder::AddSparseConstant(std::vector<int> shape, fb::TensorType type, std::vector<std::uint8_t> values,
                                        Sparsity sparsity, std::string name) {
    const int index = AddRecord(std::move(shape), std::move(name), type, std::move(values));
    tensors_[index].sparsity = std::move(sparsity);
    return index;
}

// For shape {2, 3} and dense {0, 5, 0, 7, 0, 8}, inner is 3 and rows is 2. The stored values are
// {5, 7, 8}, their columns {1, 0, 2} and the segments {0, 1, 3}, beneath one dense level of size
// 2. The shape must not be empty and its last dimension must not be 0. Segments and indices are
// 8-bit, so the format holds at most 255 stored values and 256 columns.
int TestModelBuilder::AddCsrConstant(std::vector<int> shape, const std::vector<float>& dense, std::string name) {
    const int inner = shape.back();
    const size_t rows = dense.size() / static_cast<size_t>(inner);
    Sparsity sparsity;
    for (size_t d = 0; d < shape.size(); ++d) {
        sparsity.traversalOrder.push_back(static_cast<int>(d));
        // The last dimension gets no dense level, because the compressed one added after the loops
        // describes it.
        if (d + 1 < shape.size()) sparsity.levels.push_back(SparseLevel::Dense(shape[d]));
    }
    std::vector<float> stored;
    SparseLevel last = SparseLevel::Csr({0}, {});
    for (size_t r = 0; r < rows; ++r) {
        for (int c = 0; c < inner; ++c) {
            const float v = dense[r * static_cast<size_t>(inner) + static_cast<size_t>(c)];
            if (v == 0.0f) continue;
            stored.push_back(v);
            last.indices.push_back(static_cast<std::uint8_t>(c));
        }
        // Pushed for a row of zeros too, where it repeats the previous value. Row r owns the
        // stored values from segments[r] up to but not including segments[r + 1], so a skipped
        // entry would shift all later rows.
        last.segments.push_back(static_cast<std::uint8_t>(last.indices.size()));
    }
    sparsity.levels.push_back(std::move(last));
    return AddSparseConstant(std::move(shape), fb::TensorType::FLOAT32, Bytes(stored), std::move(sparsity),
                             std::move(name));
}

void TestModelBuilder::AddOperator(fb::BuiltinOperator code, std::vector<int> inputs, std::vector<int> outputs,
                                   fb::BuiltinOptions optionsType, Options options) {
    operators_.push_back({code, std::move(inputs), std::move(outputs), optionsType, std::move(options)});
}

// FlatBuffers cannot nest the building of tables, strings and vectors, so children are written
// first and parents refer to them by offset. The collected records are only read, so Finish can be
// called again.
std::vector<std::uint8_t> TestModelBuilder::Finish() const {
    flatbuffers::FlatBufferBuilder builder;
    // Buffer 0 is the customary empty buffer of computed tensors.
    std::vector<flatbuffers::Offset<fb::Buffer>> buffers{fb::CreateBuffer(builder)};
    std::vector<flatbuffers::Offset<fb::Tensor>> tensors;
    for (const auto& t : tensors_) {
        std::uint32_t buffer = 0;
        if (!t.data.empty()) {
            // Has to come directly before the vector is created, since it pads the builder's
            // current position so that the bytes start at a multiple of 16 in the finished data.
            builder.ForceVectorAlignment(t.data.size(), 1, 16);
            buffers.push_back(fb::CreateBuffer(builder, builder.CreateVector(t.data)));
            buffer = static_cast<std::uint32_t>(buffers.size() - 1);
        }
        // Left null for a tensor without sparsity, which makes the builder omit the field.
        flatbuffers::Offset<fb::SparsityParameters> sparsity;
        if (t.sparsity) {
            std::vector<flatbuffers::Offset<fb::DimensionMetadata>> levels;
            for (const auto& level : t.sparsity->levels) {
                // An empty segment list is what marks a level as dense; a compressed level holds
                // at least the leading 0.
                if (level.segments.empty()) {
                    levels.push_back(fb::CreateDimensionMetadata(builder, fb::DimensionType::DENSE, level.denseSize));
                    continue;
                }
                const auto segments = fb::CreateUint8Vector(builder, builder.CreateVector(level.segments)).Union();
                const auto indices = fb::CreateUint8Vector(builder, builder.CreateVector(level.indices)).Union();
                levels.push_back(fb::CreateDimensionMetadata(builder, fb::DimensionType::SPARSE_CSR, 0,
                                                             fb::SparseIndexVector::Uint8Vector, segments,
                                                             fb::SparseIndexVector::Uint8Vector, indices));
            }
            sparsity = fb::CreateSparsityParameters(builder, builder.CreateVector(t.sparsity->traversalOrder),
                                                    builder.CreateVector(t.sparsity->blockMap),
                                                    builder.CreateVector(levels));
        }
        tensors.push_back(fb::CreateTensor(builder, builder.CreateVector(t.shape), t.type, buffer,
                                           builder.CreateString(t.name), 0, false, sparsity));
    }
    std::vector<fb::BuiltinOperator> codes;
    std::vector<flatbuffers::Offset<fb::Operator>> operators;
    for (const auto& op : operators_) {
        auto found = std::find(codes.begin(), codes.end(), op.code);
        // Operators with the same code share one entry, so two CONV_2D operators both get index 0.
        // Insert returns an iterator into the possibly reallocated vector, which keeps the
        // subtraction below valid.
        if (found == codes.end()) found = codes.insert(codes.end(), op.code);
        const auto options = op.options ? op.options(builder) : flatbuffers::Offset<void>();
        operators.push_back(fb::CreateOperator(builder, static_cast<std::uint32_t>(found - codes.begin()),
                                               builder.CreateVector(op.inputs), builder.CreateVector(op.outputs),
                                               op.optionsType, options));
    }
    std::vector<flatbuffers::Offset<fb::OperatorCode>> codeTables;
    for (auto code : codes) {
        const int value = static_cast<int>(code);
        // The older code field is 8-bit, so larger codes are written there as 127 and the full
        // value goes in the last argument: code 130 gives 127 and 130.
        codeTables.push_back(fb::CreateOperatorCode(builder, static_cast<std::int8_t>(std::min(value, 127)), 0, 1, code));
    }
    auto subgraph = fb::CreateSubGraph(builder, builder.CreateVector(tensors), builder.CreateVector(inputs_),
                                       builder.CreateVector(outputs_), builder.CreateVector(operators),
                                       builder.CreateString("main"));
    auto model = fb::CreateModel(builder, 3, builder.CreateVector(codeTables),
                                 builder.CreateVector(std::vector<flatbuffers::Offset<fb::SubGraph>>{subgraph}),
                                 builder.CreateString("test model"), builder.CreateVector(buffers));
    fb::FinishModelBuffer(builder, model);
    // The bytes are copied out because the builder frees its memory on return.
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

}  // namespace platform::nn::testing
