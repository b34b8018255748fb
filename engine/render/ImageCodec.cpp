/*
 * Converts pictures between raw pixel buffers and PNG or JPEG bytes, in memory or through files.
 * Encoding checks the buffer against its stated size, then hands it to libpng or libjpeg; decoding
 * picks the library by the leading bytes, refuses oversized pictures before sizing the pixel
 * buffer, and delivers RGBA32. The file functions wrap the memory ones, choosing the encoder by
 * extension when writing and adding the path to decoding errors when reading. libjpeg errors
 * travel by longjmp to a helper that returns false, and the public method turns that into an
 * exception. No state is kept between calls.
 */
#include "engine/render/ImageCodec.h"

#include <fmt/format.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace engine {
namespace {

// Larger pictures are refused before any pixel memory is taken (a forged header must not
// allocate gigabytes).
constexpr int kImageCodecMaxSide = 16384;
// 67,108,864 pixels, so 8192x8192 or 16384x4096 just passes while 16384x16384 fails even though
// each side is allowed. At four bytes per pixel the limit is 256 MiB.
constexpr size_t kMaxPixels = size_t{64} * 1024 * 1024;

// The sides are tested before the product, so the multiplication runs only on values up to 16384
// and cannot overflow.
bool SizeAllowed(size_t width, size_t height) {
    return width > 0 && height > 0 && width <= kImageCodecMaxSide && height <= kImageCodecMaxSide && width * height <= kMaxPixels;
}

// The encoders and Convert walk the pixels by computed offsets without further bounds checks, so
// the byte count must match exactly: a 2x2 RGB24 image needs 12 bytes. A negative side wraps in
// the unsigned product, but the sign tests reject it anyway.
void CheckImage(const Image& image) {
    size_t expected = static_cast<size_t>(image.width) * image.height * BytesPerPixel(image.format);
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected) {
        throw std::runtime_error(fmt::format("image {}x{} with {} bytes of pixels is not valid", image.width,
                                             image.height, image.pixels.size()));
    }
}

// libjpeg reports fatal errors through error_exit, which must not return; we jump back to the
// routine that set the buffer. No C++ object with a destructor lives between setjmp and longjmp
// in the calling frames (buffers are owned outside them).
struct JpegError {
    // Must stay the first member: OnJpegError casts the library's pointer to this field back to
    // the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The text is formatted before the jump, because the landing code destroys the codec object the
// message is built from.
void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Replaces the default handler, which prints to stderr. Damage that libjpeg only warns about
// therefore passes silently and the picture still decodes.
void OnJpegMessage(j_common_ptr, int) {}

// Returns false with `error.message` set on failure.
bool CompressJpeg(const Image& image, int quality, unsigned char*& out, unsigned long& outSize, JpegError& error) {
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = OnJpegMessage;
    // setjmp yields 0 on the direct call and 1 when OnJpegError jumps back. It has to be armed
    // before the first libjpeg call that can fail, including the create call below.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = BytesPerPixel(image.format);
    // JCS_EXT_RGBA is a libjpeg-turbo extension that lets four-byte pixels go in without a
    // conversion; JPEG has no alpha, so the fourth byte is ignored.
    info.in_color_space = image.format == PixelFormat::RGB24 ? JCS_RGB : JCS_EXT_RGBA;
    // Order matters: the defaults depend on the input colour space set above, and they reset the
    // quality, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = static_cast<size_t>(image.width) * BytesPerPixel(image.format);
    while (info.next_scanline < info.image_height) {
        // libjpeg advances next_scanline itself, so it serves as the row index. The const_cast is
        // there because the API takes non-const rows, though it only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Decodes into `pixels` (RGBA), which the caller sized after the header step.
bool DecompressJpeg(const std::vector<uint8_t>& bytes, Image& image, JpegError& error) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    error.manager.emit_message = OnJpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output space, so the override belongs between it and
    // jpeg_start_decompress. The library then expands greyscale or YCbCr to RGBA with alpha 255.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // output_width and output_height are filled in by jpeg_start_decompress. No longjmp is
    // involved in this refusal, so the message is written and the decoder destroyed by hand.
    if (!SizeAllowed(info.output_width, info.output_height)) {
        std::snprintf(error.message, sizeof error.message, "image of %ux%u pixels is too large", info.output_width,
                      info.output_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.format = PixelFormat::RGBA32;
    // Resizing may throw; it happens before any longjmp can cross it.
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    const size_t stride = static_cast<size_t>(image.width) * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.pixels.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char can give for non-ASCII bytes in a path.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The length test comes first, otherwise the subtraction would wrap for a text shorter than the
// suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::vector<uint8_t> ImageCodec::EncodeJpeg(const Image& image, int quality) {
    CheckImage(image);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    JpegError error{};
    // Out-of-range qualities are pulled in rather than refused: 0 becomes 1 and 150 becomes 100.
    bool ok = CompressJpeg(image, std::clamp(quality, 1, 100), out, outSize, error);
    std::vector<uint8_t> bytes;
    if (ok) bytes.assign(out, out + outSize);
    // jpeg_mem_dest allocates the output with malloc, so it is released with free, after the bytes
    // were copied into the vector.
    std::free(out);
    if (!ok) throw std::runtime_error(std::string("JPEG encoding failed: ") + error.message);
    return bytes;
}

std::vector<uint8_t> ImageCodec::EncodePng(const Image& image) {
    CheckImage(image);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = image.format == PixelFormat::RGB24 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only computes the size needed; the second call below writes into a
    // vector of that size. A row stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        throw std::runtime_error("PNG encoding failed: " + message);
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        throw std::runtime_error("PNG encoding failed: " + message);
    }
    // The second call stores the number of bytes really written in `size`, so the vector is cut to
    // that.
    bytes.resize(size);
    return bytes;
}

Image ImageCodec::Decode(const std::vector<uint8_t>& bytes) {
    // png_sig_cmp returns 0 on a match. The length is tested first so that short input is not read
    // past its end.
    if (bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
            std::string message = png.message;
            png_image_free(&png);
            throw std::runtime_error("PNG decoding failed: " + message);
        }
        if (!SizeAllowed(png.width, png.height)) {
            png_image_free(&png);
            throw std::runtime_error(fmt::format("PNG decoding failed: image of {}x{} pixels is too large", png.width,
                                                 png.height));
        }
        // Set between the two read steps, this makes libpng convert palette, grey or 16-bit files
        // to RGBA. PNG_IMAGE_SIZE depends on it too: 100x50 pixels give 20,000 bytes.
        png.format = PNG_FORMAT_RGBA;
        Image image;
        image.width = static_cast<int>(png.width);
        image.height = static_cast<int>(png.height);
        image.pixels.resize(PNG_IMAGE_SIZE(png));
        if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
            std::string message = png.message;
            png_image_free(&png);
            throw std::runtime_error("PNG decoding failed: " + message);
        }
        return image;
    }
    // A JPEG starts with the marker FF D8, and the next marker again begins with FF.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        Image image;
        JpegError error{};
        if (!DecompressJpeg(bytes, image, error)) {
            throw std::runtime_error(std::string("JPEG decoding failed: ") + error.message);
        }
        return image;
    }
    throw std::runtime_error("image data is neither PNG nor JPEG");
}

// Reads the whole file before decoding. Only std::runtime_error gets the path appended; other
// exceptions, such as a failed allocation, pass through unchanged. An empty file ends in the
// neither-PNG-nor-JPEG error.
Image ImageCodec::DecodeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open image file '" + path + "'");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return Decode(bytes);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) + " ('" + path + "')");
    }
}

// Encoding finishes before the file is opened, so an invalid image or unknown extension leaves an
// existing file untouched instead of truncated.
void ImageCodec::WriteFile(const std::string& path, const Image& image, int jpegQuality) {
    std::string lower = Lower(path);
    std::vector<uint8_t> bytes;
    if (EndsWith(lower, ".png")) {
        bytes = EncodePng(image);
    } else if (EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg")) {
        bytes = EncodeJpeg(image, jpegQuality);
    } else {
        throw std::runtime_error("unknown image file type of '" + path + "' (use .png, .jpg or .jpeg)");
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the test after it also catches a write that fails
    // only at that point.
    out.close();
    if (!out) throw std::runtime_error("cannot write image file '" + path + "'");
}

// An image already in the wanted format is returned as a copy without being checked.
Image ImageCodec::Convert(const Image& image, PixelFormat format) {
    if (image.format == format) return image;
    CheckImage(image);
    Image out;
    out.width = image.width;
    out.height = image.height;
    out.format = format;
    const size_t count = static_cast<size_t>(image.width) * image.height;
    out.pixels.resize(count * BytesPerPixel(format));
    const int inStep = BytesPerPixel(image.format);
    const int outStep = BytesPerPixel(format);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* src = &image.pixels[i * inStep];
        uint8_t* dst = &out.pixels[i * outStep];
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        // The formats differ here, so a four-byte target means a three-byte source without alpha.
        // Pixel 2 is then read at offset 6 and written at offset 8.
        if (outStep == 4) dst[3] = 255;
    }
    return out;
}

}  // namespace engine
