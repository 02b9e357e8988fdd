/*
 * Encodes a surface as an 8-bit RGB or RGBA PNG in memory, then writes the bytes with
 * WriteFileAtomically. WritePngFile refuses an empty surface and sizes one row buffer. Encode
 * converts each surface row into that buffer through PixelRed, PixelGreen and PixelBlue (and the
 * top byte for alpha) and passes it to libpng. libpng's write callback appends every compressed
 * piece to one vector, so nothing reaches the disk until the whole image has encoded.
 */
#include "platform/imaging/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/file_io.h"

namespace skenvara {
namespace {

// The io pointer is the output vector given to png_set_write_fn, so the pieces libpng emits
// accumulate in order.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Everything already sits in the vector, so flushing has nothing to do.
void Flush(png_structp) {}

// libpng reports errors by longjmp; everything that needs freeing lives outside this function.
bool Encode(const Surface& surface, PngChannels channels, std::vector<uint8_t>& row,
            std::vector<uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when a libpng error jumps back here; both failure paths free the
    // structs before returning false.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, Append, Flush);
    const bool alpha = channels == PngChannels::Rgba;
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width()),
                 static_cast<png_uint_32>(surface.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t step = alpha ? 4 : 3;
    for (int y = 0; y < surface.height(); ++y) {
        const Pixel* src = surface.row(y);
        for (int x = 0; x < surface.width(); ++x) {
            uint8_t* dst = &row[step * static_cast<size_t>(x)];
            dst[0] = PixelRed(src[x]);
            dst[1] = PixelGreen(src[x]);
            dst[2] = PixelBlue(src[x]);
            // The pixel's top byte is its alpha.
            if (alpha) dst[3] = static_cast<uint8_t>(src[x] >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePngFile(const std::string& path, const Surface& surface, std::string* error, PngChannels channels) {
    if (surface.empty()) {
        if (error) *error = "empty picture";
        return false;
    }
    // Four bytes a pixel fits the RGBA layout; RGB uses only the first three quarters.
    std::vector<uint8_t> row(static_cast<size_t>(surface.width()) * 4);
    std::vector<uint8_t> bytes;
    if (!Encode(surface, channels, row, bytes)) {
        if (error) *error = "cannot encode " + path;
        return false;
    }
    return WriteFileAtomically(path, bytes, error);
}

}  // namespace skenvara
