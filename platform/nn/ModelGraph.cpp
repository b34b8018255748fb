/*
 * Turns the bytes of a TensorFlow Lite model into a ModelGraph whose operators, shapes and
 * constants have been checked, or throws InterpreterError at the first fault. Parse hands the
 * bytes to a Parser that lives for one call: it verifies the flatbuffer, then reads tensors, graph
 * inputs, operators and graph outputs in that order, since each stage relies on what the earlier
 * ones recorded. Constants are unpacked as tensors are read, and DEQUANTIZE and DENSIFY are
 * carried out during parsing, so neither appears as an operator in the result. Output shapes are
 * recomputed from the inputs and compared with those in the file. A last backward pass removes
 * operators that no model output needs.
 */
#include "platform/nn/ModelGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <type_traits>
#include <fmt/format.h>

#include "platform/nn/InterpreterError.h"
#include "platform/nn/TfLiteModel_generated.h"

namespace platform::nn {
namespace {

namespace fb = platform::nn::tflite;

// Bounds that keep a damaged file from asking for absurd memory or overflowing size arithmetic.
constexpr size_t kMaxRank = 6;
// 16,777,216 elements. ReadTensors tests the running product after each dimension, so it
// multiplies at most 2^24 by a 31-bit number and stays below 2^55.
constexpr size_t kMaxElements = size_t{1} << 24;
// Also bounds dilations and the height and width of pooling windows.
constexpr int kMaxStride = 1 << 12;
constexpr std::int32_t kMaxPadding = 1 << 12;

// Being noreturn, it can end a switch default or a function that must return a value, and code
// after a failed check may rely on the condition.
[[noreturn]] void ModelGraphFail(const std::string& message) { throw InterpreterError(message); }

// Gives "[1, 56, 56, 24]" for error messages, and "[]" for a tensor without dimensions.
std::string ShapeText(const std::vector<size_t>& shape) {
    std::string text = "[";
    for (size_t i = 0; i < shape.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(shape[i]);
    }
    return text + "]";
}

// Decodes an IEEE half: one sign bit, five exponent bits, ten mantissa bits. 0xC100 has sign 1,
// exponent 16 and mantissa 256, which gives -(1280 * 2^-9) = -2.5.
float HalfToFloat(std::uint16_t half) {
    const std::uint32_t sign = (half >> 15) & 1u;
    const std::uint32_t exponent = (half >> 10) & 0x1fu;
    const std::uint32_t mantissa = half & 0x3ffu;
    float magnitude;
    if (exponent == 0) {
        // Subnormals have no implied leading one, so the mantissa counts steps of 2^-24. Zero
        // takes this path too, and the negation at the end keeps negative zero.
        magnitude = std::ldexp(static_cast<float>(mantissa), -24);
    } else if (exponent == 31) {
        // The top exponent means infinity or NaN; a NaN's mantissa bits are not carried over.
        magnitude = mantissa == 0 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    } else {
        // 0x400 restores the implied leading one. The 25 is the exponent bias of 15 plus the 10
        // mantissa bits that are treated here as whole numbers.
        magnitude = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    }
    return sign ? -magnitude : magnitude;
}

// Expresses a fused activation as the clamp applied to the operator's result, with infinities
// meaning no bound. Activations that are not a plain clamp cannot be expressed this way and are
// refused.
std::pair<float, float> ActivationRange(fb::ActivationFunctionType activation, const std::string& where) {
    const float inf = std::numeric_limits<float>::infinity();
    switch (activation) {
    case fb::ActivationFunctionType::NONE: return {-inf, inf};
    case fb::ActivationFunctionType::RELU: return {0.0f, inf};
    case fb::ActivationFunctionType::RELU_N1_TO_1: return {-1.0f, 1.0f};
    case fb::ActivationFunctionType::RELU6: return {0.0f, 6.0f};
    default: break;
    }
    // The generated name is an empty string for a number outside the schema's enum, in which case
    // the number itself is printed.
    const char* name = fb::EnumNameActivationFunctionType(activation);
    ModelGraphFail(fmt::format("{}: fused activation {} is not supported", where,
                     *name ? name : std::to_string(static_cast<int>(activation))));
}

// Output extent of a sliding window, TensorFlow's SAME or VALID rule.
size_t WindowOutput(size_t input, int kernel, int stride, int dilation, bool same, const std::string& where) {
    // Runs before the arithmetic because stride is a divisor, and a kernel or dilation below 1
    // would turn into a huge value once cast to size_t.
    if (stride < 1 || stride > kMaxStride || dilation < 1 || dilation > kMaxStride || kernel < 1)
        ModelGraphFail(fmt::format("{}: invalid window (kernel {}, stride {}, dilation {})", where, kernel, stride, dilation));
    // SAME rounds input / stride up, whatever the kernel: an extent of 7 with stride 2 gives 4.
    if (same) return (input + static_cast<size_t>(stride) - 1) / static_cast<size_t>(stride);
    // Span the window covers once dilation spreads its taps: kernel 3 with dilation 2 covers 5
    // positions.
    const size_t effective = static_cast<size_t>(kernel - 1) * static_cast<size_t>(dilation) + 1;
    // Without this test the unsigned subtraction below would wrap around.
    if (input < effective)
        ModelGraphFail(fmt::format("{}: window {} is larger than the input extent {}", where, effective, input));
    // VALID counts the windows that fit entirely: extent 224, kernel 3, stride 2 gives 221 / 2 + 1
    // = 111.
    return (input - effective) / static_cast<size_t>(stride) + 1;
}

// Holds the state of a single parse. Run moves the graph out at the end, so an instance serves for
// one call.
class Parser {
public:
    // Copies the data, because model_ and subgraph_ point into this storage for as long as the
    // parser works.
    explicit Parser(std::span<const std::uint8_t> data) : bytes_(data.begin(), data.end()) {}

    ModelGraph Run() {
        if (bytes_.empty()) ModelGraphFail("model data is empty");
        // Eight bytes hold the root offset and the four-character identifier, which the next check
        // reads without knowing the buffer's length.
        if (bytes_.size() < 8) ModelGraphFail(fmt::format("model data is truncated ({} bytes)", bytes_.size()));
        if (!flatbuffers::BufferHasIdentifier(bytes_.data(), fb::ModelIdentifier()))
            ModelGraphFail("model data is not a TensorFlow Lite model (file identifier is not \"TFL3\")");
        // Verification proves that offsets, vectors and strings lie inside the buffer, so later
        // code can follow them. It knows nothing of their meaning: tensor, buffer and operator
        // code numbers still need range checks where they are used.
        flatbuffers::Verifier verifier(bytes_.data(), bytes_.size());
        if (!fb::VerifyModelBuffer(verifier))
            ModelGraphFail(fmt::format("model data is malformed or truncated (flatbuffer verification failed, {} bytes)",
                             bytes_.size()));
        model_ = fb::GetModel(bytes_.data());
        if (!model_->subgraphs() || model_->subgraphs()->size() == 0) ModelGraphFail("model has no subgraph");
        // Just the first subgraph is read; a model's further subgraphs are ignored.
        subgraph_ = model_->subgraphs()->Get(0);
        // The order matters. Inputs and operators index into the tensor table, operators need the
        // inputs marked as written, outputs need the operators' marks, and the removal of dead
        // operators starts from the outputs.
        ReadTensors();
        ReadGraphInputs();
        ReadOperators();
        ReadGraphOutputs();
        DropDeadOperators();
        // graph_ is a member, so without the explicit move it would be copied along with its
        // weights.
        return std::move(graph_);
    }

private:
    void ReadTensors() {
        const auto* tensors = subgraph_->tensors();
        if (!tensors || tensors->size() == 0) ModelGraphFail("model has no tensors");
        const auto* buffers = model_->buffers();
        graph_.tensors.resize(tensors->size());
        // Runs parallel to graph_.tensors, so one index addresses both.
        halfData_.resize(tensors->size());
        for (flatbuffers::uoffset_t i = 0; i < tensors->size(); ++i) {
            const fb::Tensor* source = tensors->Get(i);
            ModelGraph::Tensor& tensor = graph_.tensors[i];
            // Unnamed tensors are called "#7" and the like, so that error messages can still point
            // at them.
            tensor.name = source->name() ? source->name()->str() : fmt::format("#{}", i);
            // Carries the schema's number over unchanged, so TensorType has to number its types as
            // the schema does.
            tensor.type = static_cast<TensorType>(static_cast<int>(source->type()));
            if (const auto* shape = source->shape()) {
                // A tensor without a shape skips this block, keeps an empty shape and counts as
                // one element.
                if (shape->size() > kMaxRank)
                    ModelGraphFail(fmt::format("tensor '{}' has {} dimensions (at most {})", tensor.name, shape->size(), kMaxRank));
                size_t count = 1;
                for (std::int32_t dim : *shape) {
                    // Refuses zero as well as negative sizes. Later divisions and remainders by a
                    // channel count or weight depth depend on dimensions being at least 1.
                    if (dim < 1) ModelGraphFail(fmt::format("tensor '{}' has a dimension of {}", tensor.name, dim));
                    count *= static_cast<size_t>(dim);
                    if (count > kMaxElements)
                        ModelGraphFail(fmt::format("tensor '{}' is too large (more than {} elements)", tensor.name, kMaxElements));
                    tensor.shape.push_back(static_cast<size_t>(dim));
                }
            }
            // To the verifier the buffer number is just an integer, so its range has to be checked
            // here.
            if (!buffers || source->buffer() >= buffers->size())
                ModelGraphFail(fmt::format("tensor '{}' refers to buffer {}, which does not exist", tensor.name, source->buffer()));
            const auto* data = buffers->Get(source->buffer())->data();
            // No bytes means that the value appears at run time, as a model input or an operator's
            // result. Such a tensor keeps isConstant false.
            if (!data || data->size() == 0) continue;
            tensor.isConstant = true;
            const size_t count = tensor.ElementCount();
            const std::span<const std::uint8_t> bytes(data->data(), data->size());
            // A sparse tensor stores fewer values than its shape has elements, so it must bypass
            // the exact size check below. Densify compares the value count with the indices
            // instead.
            if (const auto* sparsity = source->sparsity()) {
                switch (tensor.type) {
                case TensorType::Float32: tensor.floatData = Densify<float>(tensor, *sparsity, bytes); break;
                // Half values wait in halfData_ until a DEQUANTIZE converts them, or a DENSIFY
                // passes them on to its output first.
                case TensorType::Float16: halfData_[i] = Densify<std::uint16_t>(tensor, *sparsity, bytes); break;
                case TensorType::Int32: tensor.intData = Densify<std::int32_t>(tensor, *sparsity, bytes); break;
                // Expansion needs the element type, so an unsupported sparse tensor fails here
                // even if no operator reads it, unlike a dense one.
                default:
                    ModelGraphFail(fmt::format("sparse tensor '{}' has type {}; only Float32, Float16 and Int32 are supported",
                                     tensor.name, TensorTypeName(tensor.type)));
                }
                continue;
            }
            // Demands the exact byte count, so that the copies below neither read past the buffer
            // nor leave elements unset: Float32 of shape [2, 3] needs 24 bytes.
            auto expectBytes = [&](size_t elementSize) {
                if (data->size() != count * elementSize)
                    ModelGraphFail(fmt::format("constant tensor '{}' of shape {} holds {} bytes, expected {}", tensor.name,
                                     ShapeText(tensor.shape), data->size(), count * elementSize));
            };
            switch (tensor.type) {
            case TensorType::Float32:
                expectBytes(4);
                tensor.floatData.resize(count);
                // Copies the bits as stored; the file keeps numbers little-endian, so the host
                // must do so too.
                std::memcpy(tensor.floatData.data(), data->data(), count * 4);
                break;
            case TensorType::Float16:
                expectBytes(2);
                halfData_[i].resize(count);
                std::memcpy(halfData_[i].data(), data->data(), count * 2);
                break;
            case TensorType::Int32:
                expectBytes(4);
                tensor.intData.resize(count);
                std::memcpy(tensor.intData.data(), data->data(), count * 4);
                break;
            default:
                break;  // refused if an operator reads it
            }
        }
        // Marks tensors that hold a value at run time: the graph inputs first, then each
        // operator's output. Constants are told apart by isConstant and stay false here.
        produced_.assign(graph_.tensors.size(), false);
    }

    // One index list of a sparse dimension, whatever its integer width.
    static std::vector<size_t> IndexValues(fb::SparseIndexVector type, const void* vector, const std::string& where) {
        // The file stores these lists in one of three integer widths, as a union: the type tag
        // says what the untyped pointer refers to, so the two must come from the same field.
        // Values are widened to size_t for the caller.
        std::vector<size_t> values;
        auto copy = [&](const auto* list) {
            if (!list || !list->values()) ModelGraphFail(fmt::format("{}: an index list is missing", where));
            for (auto v : *list->values()) {
                // Compiled for signed elements alone. A negative value would otherwise become an
                // enormous index in the cast below.
                if constexpr (std::is_signed_v<decltype(v)>)
                    if (v < 0) ModelGraphFail(fmt::format("{}: negative index {}", where, static_cast<long long>(v)));
                values.push_back(static_cast<size_t>(v));
            }
        };
        switch (type) {
        case fb::SparseIndexVector::Int32Vector: copy(static_cast<const fb::Int32Vector*>(vector)); break;
        case fb::SparseIndexVector::Uint16Vector: copy(static_cast<const fb::Uint16Vector*>(vector)); break;
        case fb::SparseIndexVector::Uint8Vector: copy(static_cast<const fb::Uint8Vector*>(vector)); break;
        // Reached when the union is empty or carries a tag the schema does not know.
        default: ModelGraphFail(fmt::format("{}: an index list is missing", where));
        }
        return values;
    }

    // Expands a sparse constant (TensorFlow Lite's compressed-dimension format, with optional
    // blocks) into dense row-major values, checking every index against the shape.
    template <typename T>
    static std::vector<T> Densify(const ModelGraph::Tensor& tensor, const fb::SparsityParameters& sparsity,
                                  std::span<const std::uint8_t> bytes) {
        const std::string where = fmt::format("sparse tensor '{}'", tensor.name);
        const size_t rank = tensor.shape.size();
        // A scalar has no dimension to compress, and the walk below needs at least one level.
        if (rank == 0) ModelGraphFail(fmt::format("{} has no shape", where));
        // This settles just the element size. Whether the number of values is right shows when the
        // indices are walked.
        if (bytes.size() % sizeof(T) != 0)
            ModelGraphFail(fmt::format("{} holds {} bytes, not a whole number of values", where, bytes.size()));
        std::vector<T> values(bytes.size() / sizeof(T));
        std::memcpy(values.data(), bytes.data(), bytes.size());

        // Names the dimension visited at each level of the storage order. Numbers below rank are
        // tensor dimensions; rank + k is the position inside block k.
        std::vector<int> order;
        if (sparsity.traversal_order()) order.assign(sparsity.traversal_order()->begin(), sparsity.traversal_order()->end());
        // Entry k names the tensor dimension that block k divides. Shape [8, 4] stored in 4x1
        // blocks has blockMap {0} and three levels: 2 block rows, 4 columns, and 4 rows within a
        // block.
        std::vector<int> blockMap;
        if (sparsity.block_map()) blockMap.assign(sparsity.block_map()->begin(), sparsity.block_map()->end());
        const auto* metadata = sparsity.dim_metadata();
        const size_t levels = rank + blockMap.size();
        if (order.size() != levels || !metadata || metadata->size() != levels)
            ModelGraphFail(fmt::format("{}: traversal order, block map and dimension metadata do not fit shape {}", where,
                             ShapeText(tensor.shape)));
        std::vector<bool> seen(levels, false);
        for (size_t level = 0; level < levels; ++level) {
            // Each number may occur once, and block positions must come after the tensor
            // dimensions. The coordinate arithmetic in visit relies on that split: it subtracts
            // rank from the later entries.
            const int dim = order[level];
            const bool valid = dim >= 0 && static_cast<size_t>(dim) < levels && !seen[dim] &&
                               (level < rank) == (static_cast<size_t>(dim) < rank);
            if (!valid) ModelGraphFail(fmt::format("{}: traversal order is not a permutation of its dimensions", where));
            seen[dim] = true;
        }
        std::vector<size_t> blockSize(blockMap.size()), blocks(rank, 1);
        std::vector<bool> blocked(rank, false);
        for (size_t k = 0; k < blockMap.size(); ++k) {
            const int dim = blockMap[k];
            // Block k takes its size from the metadata entry rank + k, following those of the
            // tensor dimensions.
            const auto* level = metadata->Get(static_cast<flatbuffers::uoffset_t>(rank + k));
            // A dimension can be blocked once, by a dense block whose size divides it without
            // remainder; otherwise blocks would reach past the tensor's edge.
            if (dim < 0 || static_cast<size_t>(dim) >= rank || blocked[dim] || !level ||
                level->format() != fb::DimensionType::DENSE || level->dense_size() < 1 ||
                tensor.shape[dim] % static_cast<size_t>(level->dense_size()) != 0)
                ModelGraphFail(fmt::format("{}: block {} does not fit shape {}", where, k, ShapeText(tensor.shape)));
            blocked[dim] = true;
            blockSize[k] = static_cast<size_t>(level->dense_size());
        }
        // Extent of each traversal level.
        std::vector<size_t> extent(levels);
        // A blocked dimension counts blocks rather than elements at its outer level: 8 rows in
        // blocks of 4 give an extent of 2, and the block's own level has extent 4.
        for (size_t level = 0; level < levels; ++level) {
            const size_t dim = static_cast<size_t>(order[level]);
            if (dim < rank) {
                size_t size = tensor.shape[dim];
                for (size_t k = 0; k < blockMap.size(); ++k)
                    if (static_cast<size_t>(blockMap[k]) == dim) size /= blockSize[k];
                extent[level] = size;
            } else {
                extent[level] = blockSize[dim - rank];
            }
        }
        // A dense level stores no lists. For a sparse one, the children of element p are
        // indices[segments[p]] up to, not including, indices[segments[p + 1]].
        struct Level {
            bool sparse = false;
            std::vector<size_t> segments, indices;
        };
        std::vector<Level> format(levels);
        for (size_t level = 0; level < levels; ++level) {
            const auto* meta = metadata->Get(static_cast<flatbuffers::uoffset_t>(level));
            if (!meta) ModelGraphFail(fmt::format("{}: dimension metadata {} is missing", where, level));
            if (meta->format() == fb::DimensionType::DENSE) {
                // The walk uses the extent computed from the shape, so a file that states another
                // size would have its values read in the wrong places.
                if (meta->dense_size() < 0 || static_cast<size_t>(meta->dense_size()) != extent[level])
                    ModelGraphFail(fmt::format("{}: dense level {} has size {}, expected {}", where, level, meta->dense_size(),
                                     extent[level]));
            } else if (meta->format() == fb::DimensionType::SPARSE_CSR) {
                format[level].sparse = true;
                format[level].segments = IndexValues(meta->array_segments_type(), meta->array_segments(), where);
                format[level].indices = IndexValues(meta->array_indices_type(), meta->array_indices(), where);
                const auto& seg = format[level].segments;
                // Segments that start at 0, never fall and end at the index count keep each child
                // range inside indices. {0, 2, 2, 5} with 5 indices describes elements holding 2,
                // 0 and 3 children.
                if (seg.empty() || seg.front() != 0 || seg.back() != format[level].indices.size() ||
                    !std::is_sorted(seg.begin(), seg.end()))
                    ModelGraphFail(fmt::format("{}: segments of level {} are inconsistent", where, level));
                // With indices below their extents, the flat position computed in visit stays
                // inside dense.
                for (size_t index : format[level].indices)
                    if (index >= extent[level])
                        ModelGraphFail(fmt::format("{}: index {} of level {} is outside its extent {}", where, index, level,
                                         extent[level]));
            } else {
                ModelGraphFail(fmt::format("{}: dimension {} has an unknown format", where, level));
            }
        }

        // Starts at zero, which is the value of any element the indices do not mention.
        std::vector<T> dense(tensor.ElementCount(), T{});
        std::vector<size_t> index(levels, 0), original(rank, 0);
        // Position in values. They are stored in the order in which the walk reaches them, so one
        // running counter is enough.
        size_t next = 0;
        // Depth-first over the levels; `parent` is the position of the enclosing element.
        auto visit = [&](auto&& self, size_t level, size_t parent) -> void {
            // Past the last level, index[] holds a complete path and addresses one stored value.
            if (level == levels) {
                // Puts the outer indices back in the tensor's own dimension order; for a blocked
                // dimension this is still the block number.
                for (size_t l = 0; l < rank; ++l) original[order[l]] = index[l];
                // Turns block numbers into element positions. In the [8, 4] example, indices {1,
                // 3, 2} start as row 1, column 3; the block level makes the row 1 * 4 + 2 = 6.
                for (size_t l = rank; l < levels; ++l) {
                    const size_t k = static_cast<size_t>(order[l]) - rank;
                    const size_t dim = static_cast<size_t>(blockMap[k]);
                    original[dim] = original[dim] * blockSize[k] + index[l];
                }
                // Row-major position: row 6, column 3 of shape [8, 4] lands at 6 * 4 + 3 = 27.
                size_t flat = 0;
                for (size_t d = 0; d < rank; ++d) flat = flat * tensor.shape[d] + original[d];
                // Tested at each value, because the number of values addressed is unknown until
                // the walk ends.
                if (next >= values.size())
                    ModelGraphFail(fmt::format("{} holds {} values, fewer than its indices address", where, values.size()));
                dense[flat] = values[next++];
                return;
            }
            const Level& f = format[level];
            if (!f.sparse) {
                for (size_t i = 0; i < extent[level]; ++i) {
                    index[level] = i;
                    // Numbers the elements of a dense level consecutively across parents: parent
                    // 1, extent 4 and i = 2 give 6. A sparse level below uses that number to find
                    // its segment.
                    self(self, level + 1, parent * extent[level] + i);
                }
                return;
            }
            // Element p needs entries p and p + 1. The number of parents depends on the levels
            // above, so the length is checked during the walk.
            if (parent + 1 >= f.segments.size())
                ModelGraphFail(fmt::format("{}: level {} has too few segments", where, level));
            for (size_t i = f.segments[parent]; i < f.segments[parent + 1]; ++i) {
                index[level] = f.indices[i];
                // Below a sparse level, the parent is the position in the index list, not the
                // index value itself.
                self(self, level + 1, i);
            }
        };
        // The recursion is shallow: a tensor has at most kMaxRank dimensions and each can be
        // blocked once, so there are at most 12 levels.
        visit(visit, 0, 0);
        // Too few values fail inside visit; this catches values left over.
        if (next != values.size())
            ModelGraphFail(fmt::format("{} holds {} values, but its indices address {}", where, values.size(), next));
        return dense;
    }

    // An operator whose result reaches no model output does no work for the caller; damage to a
    // tensor index can leave one, and the executor must never be handed a result nobody reads.
    void DropDeadOperators() {
        // Flags tensors whose value is still wanted, beginning with the model outputs.
        std::vector<bool> live(graph_.tensors.size(), false);
        for (int t : graph_.outputs) live[t] = true;
        std::vector<bool> keep(graph_.operators.size(), false);
        // Walks backwards because ReadOperator accepts operators in execution order alone: the
        // readers of a tensor come after its writer, so its flag is final when the writer is
        // reached.
        for (size_t i = graph_.operators.size(); i-- > 0;) {
            const auto& op = graph_.operators[i];
            // Looking at one output is enough, since ReadOperator refuses operators with any other
            // number.
            if (!live[op.outputs[0]]) continue;
            keep[i] = true;
            // Inputs become wanted only through an operator that is kept, so a whole chain leading
            // nowhere disappears. Negative entries are omitted optional inputs.
            for (int t : op.inputs)
                if (t >= 0) live[t] = true;
        }
        std::vector<ModelGraph::Operator> kept;
        // A second, forward pass keeps the execution order. Tensors are not removed, so the
        // indices held by the kept operators stay valid.
        for (size_t i = 0; i < graph_.operators.size(); ++i)
            if (keep[i]) kept.push_back(std::move(graph_.operators[i]));
        graph_.operators = std::move(kept);
    }

    // Range check for tensor numbers from the file; `where` names the place that refers to the
    // tensor. It refuses -1, so callers that allow an omitted input must test for it first.
    int TensorIndex(std::int32_t index, const std::string& where) const {
        if (index < 0 || static_cast<size_t>(index) >= graph_.tensors.size())
            ModelGraphFail(fmt::format("{} refers to tensor {}, which does not exist", where, index));
        return index;
    }

    void ReadGraphInputs() {
        if (!subgraph_->inputs() || subgraph_->inputs()->size() == 0) ModelGraphFail("model has no input tensor");
        for (std::int32_t index : *subgraph_->inputs()) {
            const int t = TensorIndex(index, "model input");
            const auto& tensor = graph_.tensors[t];
            if (tensor.isConstant) ModelGraphFail(fmt::format("model input '{}' is a constant", tensor.name));
            if (tensor.type != TensorType::Float32)
                ModelGraphFail(fmt::format("model input '{}' has type {}; only Float32 is supported", tensor.name,
                                 TensorTypeName(tensor.type)));
            // Inputs are the first to set produced_, so a mark already present can only come from
            // an earlier entry in this list.
            if (produced_[t]) ModelGraphFail(fmt::format("model input '{}' is listed twice", tensor.name));
            // Lets operators read this tensor, and stops any operator from writing to it.
            produced_[t] = true;
            graph_.inputs.push_back(t);
        }
    }

    void ReadGraphOutputs() {
        if (!subgraph_->outputs() || subgraph_->outputs()->size() == 0) ModelGraphFail("model has no output tensor");
        for (std::int32_t index : *subgraph_->outputs()) {
            const int t = TensorIndex(index, "model output");
            const auto& tensor = graph_.tensors[t];
            // Graph inputs are marked in produced_ too, so that flag alone would let an input pass
            // as an output. Constants include the results of folded operators.
            if (tensor.isConstant || std::find(graph_.inputs.begin(), graph_.inputs.end(), t) != graph_.inputs.end())
                ModelGraphFail(fmt::format("model output '{}' is not computed by the model", tensor.name));
            if (!produced_[t]) ModelGraphFail(fmt::format("model output '{}' is never written", tensor.name));
            // Keeps output positions and tensors one to one.
            if (std::find(graph_.outputs.begin(), graph_.outputs.end(), t) != graph_.outputs.end())
                ModelGraphFail(fmt::format("model output '{}' is listed twice", tensor.name));
            graph_.outputs.push_back(t);
        }
    }

    void ReadOperators() {
        const auto* codes = model_->operator_codes();
        const auto* operators = subgraph_->operators();
        // Not an error yet: with no operators no tensor gets written, and ReadGraphOutputs then
        // refuses the model.
        if (!operators) return;
        for (flatbuffers::uoffset_t i = 0; i < operators->size(); ++i) {
            const fb::Operator* op = operators->Get(i);
            if (!codes || op->opcode_index() >= codes->size())
                ModelGraphFail(fmt::format("operator {} refers to operator code {}, which does not exist", i, op->opcode_index()));
            const fb::OperatorCode* code = codes->Get(op->opcode_index());
            // The old field is a single byte, so larger operator numbers live in the newer one,
            // and a file may fill just one of them. The larger number is the real one: 3 and 0
            // give 3.
            const int builtin = std::max<int>(code->deprecated_builtin_code(), static_cast<int>(code->builtin_code()));
            ReadOperator(*op, builtin, code, static_cast<int>(i));
        }
    }

    std::vector<int> IndexList(const flatbuffers::Vector<std::int32_t>* list, const std::string& where) const {
        std::vector<int> result;
        if (!list) return result;
        // -1 stands for an optional input left out. It stays in the list so that the inputs after
        // it keep their positions.
        for (std::int32_t index : *list) result.push_back(index == -1 ? -1 : TensorIndex(index, where));
        return result;
    }

    // Checks one operator and appends it to the graph. Wiring is checked first, then InferShape
    // handles what is particular to the kind, and the output is marked as written last.
    void ReadOperator(const fb::Operator& source, int builtin, const fb::OperatorCode* code, int index) {
        const auto op_code = static_cast<fb::BuiltinOperator>(builtin);
        const char* enumName = fb::EnumNameBuiltinOperator(op_code);
        std::string name = *enumName ? enumName : fmt::format("builtin operator {}", builtin);
        if (op_code == fb::BuiltinOperator::CUSTOM)
            name = fmt::format("custom operator '{}'", code->custom_code() ? code->custom_code()->str() : "");
        // Prefix for this operator's error messages, such as "CONV_2D (operator 12)".
        const std::string where = fmt::format("{} (operator {})", name, index);

        ModelGraph::Operator op;
        op.name = name;
        op.index = index;
        op.inputs = IndexList(source.inputs(), where);
        op.outputs = IndexList(source.outputs(), where);

        switch (op_code) {
        // These two work on constants, so they are evaluated now and return early: nothing is
        // added to graph_.operators, and their output becomes a constant like any other.
        case fb::BuiltinOperator::DEQUANTIZE: return FoldDequantize(op, where);
        case fb::BuiltinOperator::DENSIFY: return FoldDensify(op, where);
        case fb::BuiltinOperator::DEPTH_TO_SPACE: op.kind = ModelGraph::OpKind::DepthToSpace; break;
        case fb::BuiltinOperator::CONV_2D: op.kind = ModelGraph::OpKind::Conv2D; break;
        case fb::BuiltinOperator::DEPTHWISE_CONV_2D: op.kind = ModelGraph::OpKind::DepthwiseConv2D; break;
        case fb::BuiltinOperator::PRELU: op.kind = ModelGraph::OpKind::PRelu; break;
        case fb::BuiltinOperator::ADD: op.kind = ModelGraph::OpKind::Add; break;
        case fb::BuiltinOperator::MAX_POOL_2D: op.kind = ModelGraph::OpKind::MaxPool2D; break;
        case fb::BuiltinOperator::PAD: op.kind = ModelGraph::OpKind::Pad; break;
        case fb::BuiltinOperator::RESIZE_BILINEAR: op.kind = ModelGraph::OpKind::ResizeBilinear; break;
        case fb::BuiltinOperator::RESHAPE: op.kind = ModelGraph::OpKind::Reshape; break;
        case fb::BuiltinOperator::CONCATENATION: op.kind = ModelGraph::OpKind::Concatenation; break;
        case fb::BuiltinOperator::MEAN: op.kind = ModelGraph::OpKind::Mean; break;
        case fb::BuiltinOperator::FULLY_CONNECTED: op.kind = ModelGraph::OpKind::FullyConnected; break;
        case fb::BuiltinOperator::LOGISTIC: op.kind = ModelGraph::OpKind::Logistic; break;
        default: ModelGraphFail(fmt::format("unsupported operator {} (operator {})", name, index));
        }

        if (op.outputs.size() != 1 || op.outputs[0] < 0) ModelGraphFail(fmt::format("{}: expected one output", where));
        for (int input : op.inputs) {
            if (input < 0) continue;
            const auto& tensor = graph_.tensors[input];
            // The file must list operators in execution order. A cycle, or an operator that reads
            // its own output, also fails here because the output is not marked yet.
            if (!tensor.isConstant && !produced_[input])
                ModelGraphFail(fmt::format("{}: reads tensor '{}' before it is written", where, tensor.name));
        }
        const int out = op.outputs[0];
        // A tensor gets one writer. This also refuses results written over a constant, a graph
        // input or one of the operator's own inputs.
        if (graph_.tensors[out].isConstant || produced_[out])
            ModelGraphFail(fmt::format("{}: output tensor '{}' is already written", where, graph_.tensors[out].name));
        if (graph_.tensors[out].type != TensorType::Float32)
            ModelGraphFail(fmt::format("{}: output tensor '{}' has type {}; only Float32 is supported", where,
                             graph_.tensors[out].name, TensorTypeName(graph_.tensors[out].type)));

        // InferShape also completes op with strides, clamps and the like. The file's own shape is
        // not taken on trust; it has to match what the inputs give.
        const std::vector<size_t> expected = InferShape(op, source, where);
        if (expected != graph_.tensors[out].shape)
            ModelGraphFail(fmt::format("{}: output tensor '{}' has shape {}, but the operator gives {}", where,
                             graph_.tensors[out].name, ShapeText(graph_.tensors[out].shape), ShapeText(expected)));
        produced_[out] = true;
        graph_.operators.push_back(std::move(op));
    }

    // Converts half-precision weights to Float32 once, at load time.
    void FoldDequantize(const ModelGraph::Operator& op, const std::string& where) {
        if (op.inputs.size() != 1 || op.inputs[0] < 0 || op.outputs.size() != 1 || op.outputs[0] < 0)
            ModelGraphFail(fmt::format("{}: expected one input and one output", where));
        const int in = op.inputs[0];
        const int out = op.outputs[0];
        auto& input = graph_.tensors[in];
        auto& output = graph_.tensors[out];
        // A DENSIFY result qualifies as well, since FoldDensify marks it constant and fills its
        // halfData_ entry.
        if (!input.isConstant || input.type != TensorType::Float16)
            ModelGraphFail(fmt::format("{}: only constant Float16 tensors can be dequantized ('{}' is {}{})", where, input.name,
                             input.isConstant ? "" : "computed ", TensorTypeName(input.type)));
        // An output that already has a value, by folding or from an operator, must not be
        // overwritten.
        if (output.isConstant || produced_[out] || output.type != TensorType::Float32)
            ModelGraphFail(fmt::format("{}: output tensor '{}' must be a computed Float32 tensor", where, output.name));
        if (output.shape != input.shape)
            ModelGraphFail(fmt::format("{}: output tensor '{}' has shape {}, but the operator gives {}", where, output.name,
                             ShapeText(output.shape), ShapeText(input.shape)));
        output.floatData.resize(halfData_[in].size());
        std::transform(halfData_[in].begin(), halfData_[in].end(), output.floatData.begin(), HalfToFloat);
        // From here on operators accept this tensor as a filter, bias or slope, which InferShape
        // requires to be constant.
        output.isConstant = true;
    }

    // The sparse input was expanded when it was read: its dense values become the output's.
    void FoldDensify(const ModelGraph::Operator& op, const std::string& where) {
        if (op.inputs.size() != 1 || op.inputs[0] < 0 || op.outputs.size() != 1 || op.outputs[0] < 0)
            ModelGraphFail(fmt::format("{}: expected one input and one output", where));
        const int in = op.inputs[0];
        const int out = op.outputs[0];
        auto& input = graph_.tensors[in];
        auto& output = graph_.tensors[out];
        // The graph's tensors do not record that they were sparse, so the file's entry is
        // consulted.
        if (!input.isConstant || !subgraph_->tensors()->Get(static_cast<flatbuffers::uoffset_t>(in))->sparsity())
            ModelGraphFail(fmt::format("{}: input '{}' is not a sparse constant", where, input.name));
        if (in == out || output.isConstant || produced_[out] || output.type != input.type)
            ModelGraphFail(fmt::format("{}: output tensor '{}' must be a computed tensor of type {}", where, output.name,
                             TensorTypeName(input.type)));
        if (output.shape != input.shape)
            ModelGraphFail(fmt::format("{}: output tensor '{}' has shape {}, but the operator gives {}", where, output.name,
                             ShapeText(output.shape), ShapeText(input.shape)));
        // Copied rather than moved, because other operators may read the input too. The tensor's
        // type decides which of the three stores holds data; the others are copied empty.
        output.floatData = input.floatData;
        output.intData = input.intData;
        halfData_[out] = halfData_[in];
        output.isConstant = true;
    }

    // Checks the operator's inputs and parameters, fills them into op, returns its output shape.
    std::vector<size_t> InferShape(ModelGraph::Operator& op, const fb::Operator& source, const std::string& where) {
        using Kind = ModelGraph::OpKind;
        // Fetches input i and insists on its type and on whether it is a constant. The reference
        // stays valid because graph_.tensors does not grow after ReadTensors.
        auto input = [&](size_t i, bool constant, TensorType type = TensorType::Float32) -> const ModelGraph::Tensor& {
            if (i >= op.inputs.size() || op.inputs[i] < 0) ModelGraphFail(fmt::format("{}: input {} is missing", where, i));
            const auto& tensor = graph_.tensors[op.inputs[i]];
            // Data computed at run time is always Float32 here, so an input of another type must
            // be a constant.
            if (tensor.type != type || (type != TensorType::Float32 && !tensor.isConstant))
                ModelGraphFail(fmt::format("{}: input {} ('{}') has type {}, expected {}", where, i, tensor.name,
                                 TensorTypeName(tensor.type), TensorTypeName(type)));
            if (tensor.isConstant != constant)
                ModelGraphFail(fmt::format("{}: input {} ('{}') must {}be a constant", where, i, tensor.name, constant ? "" : "not "));
            return tensor;
        };
        auto expectInputs = [&](size_t least, size_t most) {
            if (op.inputs.size() < least || op.inputs.size() > most)
                ModelGraphFail(fmt::format("{}: has {} inputs", where, op.inputs.size()));
        };
        auto rank = [&](const ModelGraph::Tensor& tensor, size_t wanted) {
            if (tensor.shape.size() != wanted)
                ModelGraphFail(fmt::format("{}: tensor '{}' has shape {}, expected {} dimensions", where, tensor.name,
                                 ShapeText(tensor.shape), wanted));
        };
        // The bias counts as absent when the input list ends before it or holds -1. If present, it
        // needs one value per output channel.
        auto optionalBias = [&](size_t i, size_t channels) {
            if (op.inputs.size() <= i || op.inputs[i] < 0) return;
            const auto& bias = input(i, true);
            if (bias.ElementCount() != channels || bias.shape.size() != 1)
                ModelGraphFail(fmt::format("{}: bias '{}' has shape {}, expected [{}]", where, bias.name, ShapeText(bias.shape),
                                 channels));
        };
        auto setActivation = [&](fb::ActivationFunctionType activation) {
            std::tie(op.outputMin, op.outputMax) = ActivationRange(activation, where);
        };

        switch (op.kind) {
        case Kind::Conv2D:
        case Kind::DepthwiseConv2D: {
            expectInputs(2, 3);
            const auto& x = input(0, false);
            const auto& filter = input(1, true);
            rank(x, 4);
            rank(filter, 4);
            // The filter layouts differ: CONV_2D uses [output channels, height, width, input
            // channels], the depthwise form [1, height, width, output channels].
            const bool depthwise = op.kind == Kind::DepthwiseConv2D;
            fb::Padding padding;
            fb::ActivationFunctionType activation;
            if (depthwise) {
                // The accessor returns null when the operator carries options of another kind, so
                // this also catches a mismatched options table.
                const auto* options = source.builtin_options_as_DepthwiseConv2DOptions();
                if (!options) ModelGraphFail(fmt::format("{}: DepthwiseConv2DOptions are missing", where));
                padding = options->padding();
                activation = options->fused_activation_function();
                op.strideH = options->stride_h();
                op.strideW = options->stride_w();
                op.dilationH = options->dilation_h_factor();
                op.dilationW = options->dilation_w_factor();
            } else {
                const auto* options = source.builtin_options_as_Conv2DOptions();
                if (!options) ModelGraphFail(fmt::format("{}: Conv2DOptions are missing", where));
                padding = options->padding();
                activation = options->fused_activation_function();
                op.strideH = options->stride_h();
                op.strideW = options->stride_w();
                op.dilationH = options->dilation_h_factor();
                op.dilationW = options->dilation_w_factor();
            }
            // Verification accepts any number in an enum field, so an unknown padding has to be
            // refused here.
            if (padding != fb::Padding::SAME && padding != fb::Padding::VALID)
                ModelGraphFail(fmt::format("{}: unknown padding {}", where, static_cast<int>(padding)));
            op.samePadding = padding == fb::Padding::SAME;
            setActivation(activation);
            const size_t channels = x.shape[3];
            size_t outChannels;
            if (depthwise) {
                outChannels = filter.shape[3];
                // Each input channel yields the same number of outputs: 24 channels with a filter
                // for 48 give a depth multiplier of 2.
                if (filter.shape[0] != 1 || outChannels % channels != 0)
                    ModelGraphFail(fmt::format("{}: filter '{}' of shape {} does not fit input channels {}", where, filter.name,
                                     ShapeText(filter.shape), channels));
                op.depthMultiplier = static_cast<int>(outChannels / channels);
            } else {
                outChannels = filter.shape[0];
                if (filter.shape[3] != channels)
                    ModelGraphFail(fmt::format("{}: filter '{}' of shape {} does not fit input channels {}", where, filter.name,
                                     ShapeText(filter.shape), channels));
            }
            op.filterH = static_cast<int>(filter.shape[1]);
            op.filterW = static_cast<int>(filter.shape[2]);
            optionalBias(2, outChannels);
            // WindowOutput also validates strides and dilations. Input [1, 224, 224, 3] with
            // filter [24, 3, 3, 3], stride 2 and SAME gives [1, 112, 112, 24].
            return {x.shape[0], WindowOutput(x.shape[1], op.filterH, op.strideH, op.dilationH, op.samePadding, where),
                    WindowOutput(x.shape[2], op.filterW, op.strideW, op.dilationW, op.samePadding, where), outChannels};
        }
        case Kind::PRelu: {
            expectInputs(2, 2);
            const auto& x = input(0, false);
            const auto& slope = input(1, true);
            rank(x, 4);
            // The slope's last dimension must be the channels and its other dimensions 1: for 24
            // channels [1, 1, 24] fits, while [56, 1, 24] fails on its element count.
            bool fits = !slope.shape.empty() && slope.shape.back() == x.shape[3] && slope.ElementCount() == x.shape[3];
            if (!fits)
                ModelGraphFail(fmt::format("{}: slope '{}' of shape {} is not per channel of {}", where, slope.name,
                                 ShapeText(slope.shape), ShapeText(x.shape)));
            return x.shape;
        }
        case Kind::Add: {
            expectInputs(2, 2);
            const auto& a = input(0, false);
            const auto& b = input(1, false);
            if (a.shape.size() > 4 || b.shape.size() > 4)
                ModelGraphFail(fmt::format("{}: inputs of more than 4 dimensions are not supported", where));
            // Without options the operator keeps the clamp it was constructed with.
            if (const auto* options = source.builtin_options_as_AddOptions()) setActivation(options->fused_activation_function());
            const size_t outRank = std::max(a.shape.size(), b.shape.size());
            std::vector<size_t> shape(outRank);
            // Aligns shapes at their last dimension and treats missing leading ones as 1: [1, 56,
            // 56, 24] plus [24] compares 24 with 24 and gives [1, 56, 56, 24].
            for (size_t d = 0; d < outRank; ++d) {
                const size_t da = d + a.shape.size() >= outRank ? a.shape[d + a.shape.size() - outRank] : 1;
                const size_t db = d + b.shape.size() >= outRank ? b.shape[d + b.shape.size() - outRank] : 1;
                if (da != db && da != 1 && db != 1)
                    ModelGraphFail(fmt::format("{}: shapes {} and {} do not broadcast", where, ShapeText(a.shape), ShapeText(b.shape)));
                shape[d] = std::max(da, db);
            }
            return shape;
        }
        case Kind::MaxPool2D: {
            expectInputs(1, 1);
            const auto& x = input(0, false);
            rank(x, 4);
            const auto* options = source.builtin_options_as_Pool2DOptions();
            if (!options) ModelGraphFail(fmt::format("{}: Pool2DOptions are missing", where));
            if (options->padding() != fb::Padding::SAME && options->padding() != fb::Padding::VALID)
                ModelGraphFail(fmt::format("{}: unknown padding {}", where, static_cast<int>(options->padding())));
            op.samePadding = options->padding() == fb::Padding::SAME;
            op.strideH = options->stride_h();
            op.strideW = options->stride_w();
            op.filterH = options->filter_height();
            op.filterW = options->filter_width();
            // Pooling sizes come straight from the options, not from a tensor whose size was
            // already limited, so they need their own upper bound. WindowOutput refuses those
            // below 1.
            if (op.filterH > kMaxStride || op.filterW > kMaxStride)
                ModelGraphFail(fmt::format("{}: pooling window {}x{} is too large", where, op.filterW, op.filterH));
            setActivation(options->fused_activation_function());
            return {x.shape[0], WindowOutput(x.shape[1], op.filterH, op.strideH, 1, op.samePadding, where),
                    WindowOutput(x.shape[2], op.filterW, op.strideW, 1, op.samePadding, where), x.shape[3]};
        }
        case Kind::Pad: {
            expectInputs(2, 2);
            const auto& x = input(0, false);
            const auto& paddings = input(1, true, TensorType::Int32);
            // One row per dimension of the input, holding the padding before and after it.
            if (paddings.shape != std::vector<size_t>{x.shape.size(), 2})
                ModelGraphFail(fmt::format("{}: paddings '{}' have shape {}, expected [{}, 2]", where, paddings.name,
                                 ShapeText(paddings.shape), x.shape.size()));
            std::vector<size_t> shape = x.shape;
            for (size_t d = 0; d < x.shape.size(); ++d) {
                const std::int32_t before = paddings.intData[2 * d];
                const std::int32_t after = paddings.intData[2 * d + 1];
                // Checked before the casts, which would turn a negative padding into a huge size.
                if (before < 0 || after < 0 || before > kMaxPadding || after > kMaxPadding)
                    ModelGraphFail(fmt::format("{}: padding {}, {} of dimension {} is not supported", where, before, after, d));
                op.padBefore.push_back(static_cast<size_t>(before));
                op.padAfter.push_back(static_cast<size_t>(after));
                // Paddings {0,0, 0,1, 0,1, 0,0} turn [1, 56, 56, 24] into [1, 57, 57, 24].
                shape[d] += op.padBefore.back() + op.padAfter.back();
            }
            return shape;
        }
        case Kind::ResizeBilinear: {
            expectInputs(2, 2);
            const auto& x = input(0, false);
            const auto& size = input(1, true, TensorType::Int32);
            rank(x, 4);
            // The element count is tested first, so reading both entries is valid. Height and
            // width may be 1 to 16384.
            if (size.ElementCount() != 2 || size.intData[0] < 1 || size.intData[1] < 1 ||
                size.intData[0] > (1 << 14) || size.intData[1] > (1 << 14))
                ModelGraphFail(fmt::format("{}: size '{}' is not a valid height and width", where, size.name));
            if (const auto* options = source.builtin_options_as_ResizeBilinearOptions()) {
                op.alignCorners = options->align_corners();
                op.halfPixelCenters = options->half_pixel_centers();
            }
            if (op.alignCorners && op.halfPixelCenters)
                ModelGraphFail(fmt::format("{}: align_corners and half_pixel_centers together are not supported", where));
            op.newHeight = static_cast<size_t>(size.intData[0]);
            op.newWidth = static_cast<size_t>(size.intData[1]);
            return {x.shape[0], op.newHeight, op.newWidth, x.shape[3]};
        }
        case Kind::Reshape: {
            expectInputs(1, 2);
            const auto& x = input(0, false);
            // Takes the target shape from the output tensor and does not read the optional shape
            // input. The comparison in ReadOperator therefore always holds, and the equal element
            // count is the real check.
            const auto& out = graph_.tensors[op.outputs[0]];
            if (out.ElementCount() != x.ElementCount())
                ModelGraphFail(fmt::format("{}: output tensor '{}' has shape {}, which does not hold the {} elements of {}", where,
                                 out.name, ShapeText(out.shape), x.ElementCount(), ShapeText(x.shape)));
            return out.shape;
        }
        case Kind::Concatenation: {
            if (op.inputs.empty()) ModelGraphFail(fmt::format("{}: has no inputs", where));
            const auto* options = source.builtin_options_as_ConcatenationOptions();
            if (!options) ModelGraphFail(fmt::format("{}: ConcatenationOptions are missing", where));
            setActivation(options->fused_activation_function());
            std::vector<size_t> shape;
            for (size_t i = 0; i < op.inputs.size(); ++i) {
                if (op.inputs[i] < 0) ModelGraphFail(fmt::format("{}: input {} is missing", where, i));
                // Reads the tensor directly instead of through input(), because constants and
                // computed tensors may be mixed here.
                const auto& x = graph_.tensors[op.inputs[i]];
                if (x.type != TensorType::Float32)
                    ModelGraphFail(fmt::format("{}: input {} ('{}') has type {}, expected Float32", where, i, x.name,
                                     TensorTypeName(x.type)));
                if (i == 0) {
                    const int r = static_cast<int>(x.shape.size());
                    // A negative axis counts from the end: -1 with four dimensions means 3.
                    const int axis = options->axis() < 0 ? options->axis() + r : options->axis();
                    if (axis < 0 || axis >= r) ModelGraphFail(fmt::format("{}: axis {} is out of range", where, options->axis()));
                    op.axis = axis;
                    // The first input sets the shape that the others must match; its extent on the
                    // axis then grows with each further input.
                    shape = x.shape;
                    continue;
                }
                bool fits = x.shape.size() == shape.size();
                for (size_t d = 0; fits && d < shape.size(); ++d)
                    fits = d == static_cast<size_t>(op.axis) || x.shape[d] == shape[d];
                if (!fits)
                    ModelGraphFail(fmt::format("{}: input '{}' of shape {} does not fit {} on axis {}", where, x.name,
                                     ShapeText(x.shape), ShapeText(shape), op.axis));
                // [1, 56, 56, 8] joined with [1, 56, 56, 16] on axis 3 gives 24 channels.
                shape[op.axis] += x.shape[op.axis];
            }
            return shape;
        }
        case Kind::Mean: {
            expectInputs(2, 2);
            const auto& x = input(0, false);
            const auto& axes = input(1, true, TensorType::Int32);
            rank(x, 4);
            // Normalizes a copy, so that {2, 1} and {-3, -2} are accepted as height and width just
            // like {1, 2}.
            std::vector<std::int32_t> sorted = axes.intData;
            for (auto& a : sorted) a = a < 0 ? a + 4 : a;
            std::sort(sorted.begin(), sorted.end());
            if (sorted != std::vector<std::int32_t>{1, 2})
                ModelGraphFail(fmt::format("{}: only the mean over height and width (axes 1 and 2) is supported", where));
            bool keepDims = false;
            if (const auto* options = source.builtin_options_as_ReducerOptions()) keepDims = options->keep_dims();
            // For input [1, 7, 7, 128] this gives [1, 1, 1, 128]; without keep_dims the result is
            // [1, 128].
            if (keepDims) return {x.shape[0], 1, 1, x.shape[3]};
            return {x.shape[0], x.shape[3]};
        }
        case Kind::FullyConnected: {
            expectInputs(2, 3);
            const auto& x = input(0, false);
            const auto& weights = input(1, true);
            rank(weights, 2);
            if (const auto* options = source.builtin_options_as_FullyConnectedOptions()) {
                setActivation(options->fused_activation_function());
                if (options->weights_format() != fb::FullyConnectedOptionsWeightsFormat::DEFAULT)
                    ModelGraphFail(fmt::format("{}: shuffled weights are not supported", where));
                op.keepNumDims = options->keep_num_dims();
            }
            const size_t units = weights.shape[0];
            const size_t depth = weights.shape[1];
            // The input is treated as rows of `depth` values, whatever its shape. With keepNumDims
            // its last dimension must itself be one such row.
            if (x.shape.empty() || x.ElementCount() % depth != 0 || (op.keepNumDims && x.shape.back() != depth))
                ModelGraphFail(fmt::format("{}: input of shape {} does not fit weights '{}' of shape {}", where,
                                 ShapeText(x.shape), weights.name, ShapeText(weights.shape)));
            optionalBias(2, units);
            if (op.keepNumDims) {
                std::vector<size_t> shape = x.shape;
                shape.back() = units;
                return shape;
            }
            // Input [1, 7, 7, 16] has 784 elements; with weights [10, 784] that is one row, and
            // the output is [1, 10].
            return {x.ElementCount() / depth, units};
        }
        case Kind::Logistic: {
            expectInputs(1, 1);
            // Works element by element, so the shape carries over.
            return input(0, false).shape;
        }
        case Kind::DepthToSpace: {
            expectInputs(1, 1);
            const auto& x = input(0, false);
            rank(x, 4);
            const auto* options = source.builtin_options_as_DepthToSpaceOptions();
            if (!options) ModelGraphFail(fmt::format("{}: DepthToSpaceOptions are missing", where));
            const int block = options->block_size();
            // The upper bound also keeps block * block small enough for int; it is tested before
            // the product is formed.
            if (block < 2 || block > 64 || x.shape[3] % static_cast<size_t>(block * block) != 0)
                ModelGraphFail(fmt::format("{}: block size {} does not fit {} channels", where, block, x.shape[3]));
            op.blockSize = block;
            const size_t b = static_cast<size_t>(block);
            // Channels become area: [1, 28, 28, 64] with block 2 gives [1, 56, 56, 16].
            return {x.shape[0], x.shape[1] * b, x.shape[2] * b, x.shape[3] / (b * b)};
        }
        }
        // Reached by a kind that has no case above; a new OpKind needs one here as well as in
        // ReadOperator.
        ModelGraphFail(fmt::format("{}: not supported", where));
    }

    // Backing storage for the two pointers below; it must not change while they are in use.
    std::vector<std::uint8_t> bytes_;
    const fb::Model* model_ = nullptr;
    const fb::SubGraph* subgraph_ = nullptr;
    ModelGraph graph_;
    // Raw half-precision values by tensor index, empty for tensors of other types. They stay in
    // the parser and do not reach the finished graph.
    std::vector<std::vector<std::uint16_t>> halfData_;
    std::vector<bool> produced_;
};

}  // namespace

// An empty shape gives 1, the count of a scalar. For parsed tensors the product cannot overflow,
// because ReadTensors limits it.
size_t ModelGraph::Tensor::ElementCount() const {
    size_t count = 1;
    for (size_t dim : shape) count *= dim;
    return count;
}

// The parser and its copy of the bytes end with this call; constant values were copied into the
// graph's own vectors.
ModelGraph ModelGraph::Parse(std::span<const std::uint8_t> modelData) { return Parser(modelData).Run(); }

}  // namespace platform::nn
