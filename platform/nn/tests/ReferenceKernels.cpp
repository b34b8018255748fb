/*
 * Evaluates a TensorFlow Lite model with plain nested loops, to give expected values for testing a
 * faster interpreter. RunReference builds a Reference over the model bytes, and Run stores the
 * inputs, executes the operators in file order and collects the outputs. Tensors live in one map
 * keyed by tensor index: Execute reads its operands through Get, which decodes constants on first
 * use, and stores its result there for later operators. Everything is held as dense row-major
 * float, images as batch, height, width, channel, while sums are built in double. Operators,
 * activations or encodings without a case here throw std::runtime_error.
 */
#include "platform/nn/tests/ReferenceKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/nn/TfLiteModel_generated.h"

namespace platform::nn::testing {
namespace {

namespace fb = platform::nn::tflite;

// A dense tensor in row-major order. The data is float whatever the stored type was, and its
// length equals Count(shape).
struct Value {
    std::vector<int> shape;
    std::vector<float> data;
};

// Widens an IEEE half float by its bit fields. For 0xC100 the sign is 1, the exponent 16 and the
// mantissa 256, giving -(1 + 256/1024) * 2^(16 - 15) = -2.5.
float FromHalf(std::uint16_t h) {
    const int sign = h >> 15, exponent = (h >> 10) & 31, mantissa = h & 1023;
    double magnitude;
    // Exponent 0 means zero or a subnormal, which has no implicit leading 1: mantissa 1 is 2^-24,
    // the smallest positive half.
    if (exponent == 0) magnitude = mantissa * std::pow(2.0, -24);
    else if (exponent == 31) magnitude = mantissa ? NAN : INFINITY;
    else magnitude = (1.0 + mantissa / 1024.0) * std::pow(2.0, exponent - 15);
    // Negating the double keeps the sign of zero, so 0x8000 becomes -0.0.
    return static_cast<float>(sign ? -magnitude : magnitude);
}

// Applies the fused activation to the double sum and narrows to float only afterwards, so the
// limits act on the unrounded value.
float Activate(double v, fb::ActivationFunctionType activation) {
    switch (activation) {
    case fb::ActivationFunctionType::NONE: return static_cast<float>(v);
    case fb::ActivationFunctionType::RELU: return static_cast<float>(std::max(v, 0.0));
    case fb::ActivationFunctionType::RELU6: return static_cast<float>(std::clamp(v, 0.0, 6.0));
    case fb::ActivationFunctionType::RELU_N1_TO_1: return static_cast<float>(std::clamp(v, -1.0, 1.0));
    default: throw std::runtime_error("reference: activation");
    }
}

// Gives the output length along one axis and, through padBefore, the padding in front of it. For
// in 224, kernel 3, stride 2, dilation 1, SAME gives (224 + 1) / 2 = 112 and a total padding of
// 111 * 2 + 3 - 224 = 1. VALID gives (224 - 3) / 2 + 1 = 111.
int SameOrValid(int in, int kernel, int stride, int dilation, bool same, int& padBefore) {
    // The span the kernel covers once dilated: kernel 3 with dilation 2 reaches over 5 elements.
    const int effective = (kernel - 1) * dilation + 1;
    const int out = same ? (in + stride - 1) / stride : (in - effective) / stride + 1;
    // Negative when the stride skips past the end, as for kernel 1, stride 2 and in 224: 222 + 1 -
    // 224 = -1. No padding is needed then.
    const int total = std::max((out - 1) * stride + effective - in, 0);
    // Halving rounds down, so an odd total puts the extra element at the end; a total of 1 leaves
    // 0 in front.
    padBefore = same ? total / 2 : 0;
    return out;
}

size_t Count(const std::vector<int>& shape) {
    // Starting from 1 makes an empty shape, a scalar, count as one element; a zero dimension gives
    // 0.
    size_t n = 1;
    for (int d : shape) n *= static_cast<size_t>(d);
    return n;
}

class Reference {
public:
    // Copies the bytes because model_ and graph_ point into the buffer for the object's whole
    // life. Only the first subgraph is evaluated.
    explicit Reference(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {
        model_ = fb::GetModel(bytes_.data());
        graph_ = model_->subgraphs()->Get(0);
    }

    // Takes inputs and returns outputs in the order the graph lists them. With too few inputs,
    // at() throws std::out_of_range.
    std::vector<std::vector<float>> Run(const std::vector<std::vector<float>>& inputs) {
        for (size_t i = 0; i < graph_->inputs()->size(); ++i) {
            const int t = graph_->inputs()->Get(i);
            values_[t] = {Shape(t), inputs.at(i)};
        }
        // Depends on the file listing operators in execution order. An operand that has not been
        // computed yet has no entry in the map and no constant data, so Get throws.
        for (const fb::Operator* op : *graph_->operators()) Execute(*op);
        std::vector<std::vector<float>> outputs;
        for (int t : *graph_->outputs()) outputs.push_back(values_.at(t).data);
        return outputs;
    }

private:
    // A tensor without a shape field yields an empty vector, which Count treats as a scalar.
    std::vector<int> Shape(int t) const {
        std::vector<int> shape;
        if (const auto* s = graph_->tensors()->Get(t)->shape()) shape.assign(s->begin(), s->end());
        return shape;
    }

    // A computed value, or a constant read from its buffer.
    const Value& Get(int t) {
        auto found = values_.find(t);
        // Inputs and computed results are found here; what follows is reached for a constant's
        // first read.
        if (found != values_.end()) return found->second;
        const fb::Tensor* tensor = graph_->tensors()->Get(t);
        const auto* data = model_->buffers()->Get(tensor->buffer())->data();
        if (!data) throw std::runtime_error("reference: reads an unset tensor");
        Value value{Shape(t), {}};
        const size_t n = Count(value.shape);
        value.data.resize(n);
        // Checked before the type, because a sparse buffer holds only the stored elements, fewer
        // than the n that the dense branches would read.
        if (tensor->sparsity()) {
            Sparse(*tensor, *data, value);
        } else if (tensor->type() == fb::TensorType::FLOAT32) {
            std::memcpy(value.data.data(), data->data(), n * 4);
        } else if (tensor->type() == fb::TensorType::FLOAT16) {
            for (size_t i = 0; i < n; ++i) {
                std::uint16_t h;
                // The buffer is a plain byte array, so elements are copied out rather than read
                // through a cast pointer, which would need alignment.
                std::memcpy(&h, data->data() + 2 * i, 2);
                value.data[i] = FromHalf(h);
            }
        } else if (tensor->type() == fb::TensorType::INT32) {
            for (size_t i = 0; i < n; ++i) {
                std::int32_t v;
                std::memcpy(&v, data->data() + 4 * i, 4);
                // Exact up to 2^24 in magnitude, enough for the padding amounts that PAD casts
                // back to integers.
                value.data[i] = static_cast<float>(v);
            }
        } else {
            throw std::runtime_error("reference: constant type");
        }
        // Kept, so each constant is decoded once. Inserting into a std::map leaves existing
        // references valid, which lets an operator hold one operand's reference while fetching the
        // next.
        return values_[t] = std::move(value);
    }

    // Here i counts stored elements of a sparse buffer, not positions in the dense tensor.
    static float Element(const fb::Tensor& tensor, const flatbuffers::Vector<std::uint8_t>& data, size_t i) {
        if (tensor.type() == fb::TensorType::FLOAT16) {
            std::uint16_t h;
            std::memcpy(&h, data.data() + 2 * i, 2);
            return FromHalf(h);
        }
        if (tensor.type() != fb::TensorType::FLOAT32) throw std::runtime_error("reference: sparse type");
        float f;
        std::memcpy(&f, data.data() + 4 * i, 4);
        return f;
    }

    // The type tag says which vector class v points to, and the index width varies with it. The
    // result is widened to int so the walk handles a single type; any tag other than the two
    // narrow ones is read as Int32Vector.
    static std::vector<int> Indices(fb::SparseIndexVector type, const void* v) {
        std::vector<int> out;
        if (type == fb::SparseIndexVector::Uint8Vector)
            for (auto x : *static_cast<const fb::Uint8Vector*>(v)->values()) out.push_back(x);
        else if (type == fb::SparseIndexVector::Uint16Vector)
            for (auto x : *static_cast<const fb::Uint16Vector*>(v)->values()) out.push_back(x);
        else
            for (auto x : *static_cast<const fb::Int32Vector*>(v)->values()) out.push_back(x);
        return out;
    }

    // Compressed rows in row-major order (no blocks, identity traversal), the form the converter writes.
    static void Sparse(const fb::Tensor& tensor, const flatbuffers::Vector<std::uint8_t>& data, Value& value) {
        const auto& sp = *tensor.sparsity();
        const size_t rank = value.shape.size();
        // Block dimensions would add levels beyond the tensor's rank, and the walk below has
        // exactly one level per dimension.
        if ((sp.block_map() && sp.block_map()->size() > 0) || sp.dim_metadata()->size() != rank)
            throw std::runtime_error("reference: sparse blocks");
        for (size_t i = 0; i < rank; ++i)
            if (sp.traversal_order()->Get(i) != static_cast<int>(i)) throw std::runtime_error("reference: order");
        // Stored elements are consumed in the order the walk reaches them, so the visiting order
        // must not change.
        size_t next = 0;
        // Descends one dimension per level. parent is the entry's position within the level above
        // and selects its segment; flat is the dense row-major offset built so far. For shape {2,
        // 3} with dense rows, segments {0, 1, 3} and indices {2, 0, 1}, row 0 takes entry 0 to
        // offset 2, and row 1 takes entries 1 and 2 to offsets 3 and 4. Offsets never reached keep
        // the zero that Get filled in.
        std::function<void(size_t, size_t, size_t)> walk = [&](size_t level, size_t parent, size_t flat) {
            if (level == rank) {
                value.data[flat] = Element(tensor, data, next++);
                return;
            }
            const auto* meta = sp.dim_metadata()->Get(level);
            const size_t extent = static_cast<size_t>(value.shape[level]);
            if (meta->format() == fb::DimensionType::DENSE) {
                // A dense level has no index lists: every coordinate exists, so parent and flat
                // both grow by the full extent.
                for (size_t i = 0; i < extent; ++i) walk(level + 1, parent * extent + i, flat * extent + i);
                return;
            }
            const auto segments = Indices(meta->array_segments_type(), meta->array_segments());
            const auto indices = Indices(meta->array_indices_type(), meta->array_indices());
            // Entry i is the parent for the next level, while its coordinate comes from the index
            // list.
            for (int i = segments.at(parent); i < segments.at(parent + 1); ++i)
                walk(level + 1, static_cast<size_t>(i), flat * extent + static_cast<size_t>(indices.at(i)));
        };
        walk(0, 0, 0);
    }

    void Execute(const fb::Operator& op) {
        // Older files fill only the deprecated field and leave the newer one at 0, while codes too
        // large for the old one-byte field appear in the newer one. The larger of the two is
        // therefore the real code.
        const auto* code = model_->operator_codes()->Get(op.opcode_index());
        const auto builtin = static_cast<fb::BuiltinOperator>(
            std::max<int>(code->deprecated_builtin_code(), static_cast<int>(code->builtin_code())));
        auto in = [&](size_t i) -> const Value& { return Get(op.inputs()->Get(i)); };
        // An optional operand that is left out is stored as index -1, so the count alone does not
        // prove a bias.
        const bool hasBias = op.inputs()->size() > 2 && op.inputs()->Get(2) >= 0;
        const int outIndex = op.outputs()->Get(0);
        // The shape comes from the model's tensor record. The zero fill matters to PAD, which
        // writes only the copied elements.
        Value out{Shape(outIndex), {}};
        out.data.assign(Count(out.shape), 0.0f);

        switch (builtin) {
        // Get has already widened half floats and expanded sparse data, so both operators reduce
        // to a copy.
        case fb::BuiltinOperator::DEQUANTIZE:
        case fb::BuiltinOperator::DENSIFY: out.data = in(0).data; break;
        case fb::BuiltinOperator::DEPTH_TO_SPACE: {
            const Value& x = in(0);
            const int b = op.builtin_options_as_DepthToSpaceOptions()->block_size();
            const int N = out.shape[0], H = out.shape[1], W = out.shape[2], C = out.shape[3];
            const int IW = x.shape[2], IC = x.shape[3];
            for (int n = 0; n < N; ++n)
                for (int y = 0; y < H; ++y)
                    for (int xx = 0; xx < W; ++xx)
                        for (int c = 0; c < C; ++c) {
                            // Each input pixel holds b * b groups of C channels, one group per
                            // position in its output block. With b = 2 and C = 3, the output at y
                            // = 1, x = 0 reads channels 6 to 8 of input pixel (0, 0).
                            const int ic = ((y % b) * b + xx % b) * C + c;
                            out.data[((static_cast<size_t>(n) * H + y) * W + xx) * C + c] =
                                x.data[((static_cast<size_t>(n) * x.shape[1] + y / b) * IW + xx / b) * IC + ic];
                        }
            break;
        }
        case fb::BuiltinOperator::CONV_2D:
        case fb::BuiltinOperator::DEPTHWISE_CONV_2D: {
            const bool depthwise = builtin == fb::BuiltinOperator::DEPTHWISE_CONV_2D;
            const Value& x = in(0);
            const Value& w = in(1);
            const Value* bias = hasBias ? &in(2) : nullptr;
            int sh, sw, dh, dw;
            bool same;
            fb::ActivationFunctionType act;
            if (depthwise) {
                const auto* o = op.builtin_options_as_DepthwiseConv2DOptions();
                sh = o->stride_h(), sw = o->stride_w(), dh = o->dilation_h_factor(), dw = o->dilation_w_factor();
                same = o->padding() == fb::Padding::SAME, act = o->fused_activation_function();
            } else {
                const auto* o = op.builtin_options_as_Conv2DOptions();
                sh = o->stride_h(), sw = o->stride_w(), dh = o->dilation_h_factor(), dw = o->dilation_w_factor();
                same = o->padding() == fb::Padding::SAME, act = o->fused_activation_function();
            }
            const int N = x.shape[0], H = x.shape[1], W = x.shape[2], C = x.shape[3];
            const int KH = w.shape[1], KW = w.shape[2];
            // Depthwise filters are stored as {1, height, width, output channels}, full ones as
            // {output channels, height, width, input channels}.
            const int OC = depthwise ? w.shape[3] : w.shape[0];
            int padTop, padLeft;
            // The loops index with the computed OH and OW, while the buffer was sized from the
            // recorded shape, so the two have to agree.
            const int OH = SameOrValid(H, KH, sh, dh, same, padTop);
            const int OW = SameOrValid(W, KW, sw, dw, same, padLeft);
            // Used only by the depthwise branch. With 2 input and 4 output channels it is 2:
            // outputs 0 and 1 read channel 0, outputs 2 and 3 read channel 1.
            const int multiplier = OC / C;
            for (int n = 0; n < N; ++n)
                for (int oy = 0; oy < OH; ++oy)
                    for (int ox = 0; ox < OW; ++ox)
                        for (int oc = 0; oc < OC; ++oc) {
                            double sum = bias ? bias->data[oc] : 0.0;
                            for (int ky = 0; ky < KH; ++ky)
                                for (int kx = 0; kx < KW; ++kx) {
                                    const int iy = oy * sh - padTop + ky * dh;
                                    const int ix = ox * sw - padLeft + kx * dw;
                                    // Skipping positions outside the image has the same effect as
                                    // padding with zeros.
                                    if (iy < 0 || iy >= H || ix < 0 || ix >= W) continue;
                                    const float* px = &x.data[((static_cast<size_t>(n) * H + iy) * W + ix) * C];
                                    if (depthwise) {
                                        sum += double(px[oc / multiplier]) * w.data[(ky * KW + kx) * OC + oc];
                                    } else {
                                        const float* pw = &w.data[((static_cast<size_t>(oc) * KH + ky) * KW + kx) * C];
                                        for (int c = 0; c < C; ++c) sum += double(px[c]) * pw[c];
                                    }
                                }
                            out.data[((static_cast<size_t>(n) * OH + oy) * OW + ox) * OC + oc] = Activate(sum, act);
                        }
            break;
        }
        case fb::BuiltinOperator::PRELU: {
            const Value& x = in(0);
            const Value& slope = in(1);
            // Channels come last, so i % C is the channel of element i when there is one slope per
            // channel; a single shared slope works too.
            const size_t C = slope.data.size();
            for (size_t i = 0; i < x.data.size(); ++i)
                out.data[i] = x.data[i] >= 0 ? x.data[i] : x.data[i] * slope.data[i % C];
            break;
        }
        case fb::BuiltinOperator::ADD: {
            const Value& a = in(0);
            const Value& b = in(1);
            const auto* o = op.builtin_options_as_AddOptions();
            const auto act = o ? o->fused_activation_function() : fb::ActivationFunctionType::NONE;
            const int rank = static_cast<int>(out.shape.size());
            std::vector<int> index(rank, 0);
            // Maps the current output index to an offset in v with broadcasting. Shapes are
            // aligned at their last dimension, and a dimension of size 1 always uses index 0. For
            // an output {1, 4, 4, 8} and v {8}, shift is 3 and the offset is just index[3].
            auto offset = [&](const Value& v) {
                size_t off = 0;
                const int shift = rank - static_cast<int>(v.shape.size());
                for (int d = 0; d < static_cast<int>(v.shape.size()); ++d)
                    off = off * v.shape[d] + (v.shape[d] == 1 ? 0 : index[d + shift]);
                return off;
            };
            for (size_t i = 0; i < out.data.size(); ++i) {
                size_t rest = i;
                // Splits the flat position into coordinates, last dimension first: i = 5 in shape
                // {2, 3} gives 5 % 3 = 2, then 1, so index is {1, 2}.
                for (int d = rank - 1; d >= 0; --d) {
                    index[d] = static_cast<int>(rest % out.shape[d]);
                    rest /= out.shape[d];
                }
                out.data[i] = Activate(double(a.data[offset(a)]) + b.data[offset(b)], act);
            }
            break;
        }
        case fb::BuiltinOperator::MAX_POOL_2D: {
            const Value& x = in(0);
            const auto* o = op.builtin_options_as_Pool2DOptions();
            const int N = x.shape[0], H = x.shape[1], W = x.shape[2], C = x.shape[3];
            int padTop, padLeft;
            const bool same = o->padding() == fb::Padding::SAME;
            const int OH = SameOrValid(H, o->filter_height(), o->stride_h(), 1, same, padTop);
            const int OW = SameOrValid(W, o->filter_width(), o->stride_w(), 1, same, padLeft);
            for (int n = 0; n < N; ++n)
                for (int oy = 0; oy < OH; ++oy)
                    for (int ox = 0; ox < OW; ++ox)
                        for (int c = 0; c < C; ++c) {
                            // Starting at minus infinity lets an all-negative window keep its own
                            // maximum. Padding is skipped below, so it never competes as a zero.
                            double best = -INFINITY;
                            for (int ky = 0; ky < o->filter_height(); ++ky)
                                for (int kx = 0; kx < o->filter_width(); ++kx) {
                                    const int iy = oy * o->stride_h() - padTop + ky;
                                    const int ix = ox * o->stride_w() - padLeft + kx;
                                    if (iy < 0 || iy >= H || ix < 0 || ix >= W) continue;
                                    best = std::max<double>(best, x.data[((static_cast<size_t>(n) * H + iy) * W + ix) * C + c]);
                                }
                            out.data[((static_cast<size_t>(n) * OH + oy) * OW + ox) * C + c] =
                                Activate(best, o->fused_activation_function());
                        }
            break;
        }
        case fb::BuiltinOperator::PAD: {
            const Value& x = in(0);
            const Value& pads = in(1);
            const int rank = static_cast<int>(x.shape.size());
            for (size_t i = 0; i < x.data.size(); ++i) {
                size_t rest = i, target = 0, stride = 1;
                for (int d = rank - 1; d >= 0; --d) {
                    // pads holds a before and an after amount per dimension, and only the before
                    // amount shifts an element. With x {3} and pads {1, 2}, element 2 lands at 3
                    // of 6. The after amount shows only in out.shape, which also sets the strides.
                    const size_t coordinate = rest % x.shape[d] + static_cast<size_t>(pads.data[2 * d]);
                    rest /= x.shape[d];
                    target += coordinate * stride;
                    stride *= out.shape[d];
                }
                out.data[target] = x.data[i];
            }
            break;
        }
        case fb::BuiltinOperator::RESIZE_BILINEAR: {
            const Value& x = in(0);
            const auto* o = op.builtin_options_as_ResizeBilinearOptions();
            const bool alignCorners = o && o->align_corners();
            const bool halfPixel = o && o->half_pixel_centers();
            const int N = x.shape[0], H = x.shape[1], W = x.shape[2], C = x.shape[3];
            const int OH = out.shape[1], OW = out.shape[2];
            // With aligned corners the end points map onto each other: from 4 to 7 the step is 3 /
            // 6 = 0.5, so output 6 reads input 3. The outSize > 1 test avoids dividing by zero.
            auto scale = [&](int inSize, int outSize) {
                return alignCorners && outSize > 1 ? double(inSize - 1) / (outSize - 1) : double(inSize) / outSize;
            };
            // Finds the two neighbours of an output coordinate and the weight of the upper one.
            // From 4 to 8 with half-pixel centres, output 0 sits at -0.25 and output 7 at 3.25.
            // Clamping makes both neighbours 0 in the first case and 3 in the second, so the
            // weight no longer matters there.
            auto source = [&](int o, int inSize, int outSize, int& lower, int& upper, double& lerp) {
                const double s = scale(inSize, outSize);
                const double position = halfPixel ? (o + 0.5) * s - 0.5 : o * s;
                const double f = std::floor(position);
                lower = std::max(static_cast<int>(f), 0);
                upper = std::min(static_cast<int>(std::ceil(position)), inSize - 1);
                lerp = position - f;
            };
            for (int n = 0; n < N; ++n)
                for (int oy = 0; oy < OH; ++oy)
                    for (int ox = 0; ox < OW; ++ox) {
                        int y0, y1, x0, x1;
                        double ly, lx;
                        source(oy, H, OH, y0, y1, ly);
                        source(ox, W, OW, x0, x1, lx);
                        for (int c = 0; c < C; ++c) {
                            auto at = [&](int yy, int xx) {
                                return double(x.data[((static_cast<size_t>(n) * H + yy) * W + xx) * C + c]);
                            };
                            // Blends along the width in both rows first, then between the rows; lx
                            // and ly are 0 when a source position is whole.
                            const double top = at(y0, x0) + (at(y0, x1) - at(y0, x0)) * lx;
                            const double bottom = at(y1, x0) + (at(y1, x1) - at(y1, x0)) * lx;
                            out.data[((static_cast<size_t>(n) * OH + oy) * OW + ox) * C + c] =
                                static_cast<float>(top + (bottom - top) * ly);
                        }
                    }
            break;
        }
        // Row-major order does not change, so only the shape differs, and that was already taken
        // from the output tensor.
        case fb::BuiltinOperator::RESHAPE: out.data = in(0).data; break;
        case fb::BuiltinOperator::CONCATENATION: {
            const auto* o = op.builtin_options_as_ConcatenationOptions();
            const int rank = static_cast<int>(out.shape.size());
            // A negative axis counts from the end: -1 in rank 3 is 2.
            const int axis = o->axis() < 0 ? o->axis() + rank : o->axis();
            size_t outer = 1;
            for (int d = 0; d < axis; ++d) outer *= out.shape[d];
            size_t k = 0;
            // Every input contributes one contiguous chunk per outer step. Joining {2, 3} and {2,
            // 1} on axis 1 gives outer = 2 and chunks of 3 and 1, so the output takes three
            // values, one value, then three and one again.
            for (size_t i = 0; i < outer; ++i)
                for (size_t j = 0; j < op.inputs()->size(); ++j) {
                    const Value& v = in(j);
                    const size_t chunk = v.data.size() / outer;
                    for (size_t e = 0; e < chunk; ++e)
                        out.data[k++] = Activate(v.data[i * chunk + e], o->fused_activation_function());
                }
            break;
        }
        case fb::BuiltinOperator::MEAN: {
            const Value& x = in(0);
            const int N = x.shape[0], H = x.shape[1], W = x.shape[2], C = x.shape[3];
            for (int n = 0; n < N; ++n)
                for (int c = 0; c < C; ++c) {
                    double sum = 0;
                    for (int y = 0; y < H; ++y)
                        for (int xx = 0; xx < W; ++xx) sum += x.data[((static_cast<size_t>(n) * H + y) * W + xx) * C + c];
                    // The average runs over height and width of a 4-D input. The offset is the
                    // same whether the output keeps those two as size 1 or drops them.
                    out.data[static_cast<size_t>(n) * C + c] = static_cast<float>(sum / (H * W));
                }
            break;
        }
        case fb::BuiltinOperator::FULLY_CONNECTED: {
            const Value& x = in(0);
            const Value& w = in(1);
            const Value* bias = hasBias ? &in(2) : nullptr;
            const auto* o = op.builtin_options_as_FullyConnectedOptions();
            const auto act = o ? o->fused_activation_function() : fb::ActivationFunctionType::NONE;
            // Leading dimensions of x are flattened into the batch: 8 values with depth 4 make 2
            // rows.
            const size_t units = w.shape[0], depth = w.shape[1], batch = x.data.size() / depth;
            for (size_t b = 0; b < batch; ++b)
                for (size_t u = 0; u < units; ++u) {
                    double sum = bias ? bias->data[u] : 0.0;
                    for (size_t i = 0; i < depth; ++i) sum += double(x.data[b * depth + i]) * w.data[u * depth + i];
                    out.data[b * units + u] = Activate(sum, act);
                }
            break;
        }
        case fb::BuiltinOperator::LOGISTIC: {
            const Value& x = in(0);
            // Large negative inputs are no problem in double: exp overflows to infinity and the
            // quotient becomes 0.
            for (size_t i = 0; i < x.data.size(); ++i) out.data[i] = static_cast<float>(1.0 / (1.0 + std::exp(-double(x.data[i]))));
            break;
        }
        // Stops the run with the operator's number, so a network with a new operator cannot be
        // compared against zeros.
        default: throw std::runtime_error("reference: operator " + std::to_string(static_cast<int>(builtin)));
        }
        // Stored last, once the operands have been read, and from here on Get hands it to later
        // operators.
        values_[outIndex] = std::move(out);
    }

    std::vector<std::uint8_t> bytes_;
    const fb::Model* model_;
    const fb::SubGraph* graph_;
    // Keyed by tensor index. A container that moves its elements on insertion would break the
    // references that Get returns.
    std::map<int, Value> values_;
};

}  // namespace

std::vector<std::vector<float>> RunReference(std::span<const std::uint8_t> model,
                                             const std::vector<std::vector<float>>& inputs) {
    // Every call starts with an empty value map, so no result carries over from one model or input
    // to the next.
    return Reference(model).Run(inputs);
}

}  // namespace platform::nn::testing
