/*
 * Writes a Surface as an 8-bit RGB PNG through libpng, one row at a time. WritePngFile owns the
 * file handle and the row buffer and passes them to Encode. Encode holds only libpng's own
 * structures, which it destroys on both its error and success paths, so a longjmp out of libpng
 * leaves nothing of the caller's to free. Any encode or close failure removes the partly written
 * file.
 */
#include "tools/scene/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace skenvara {
namespace {

// libpng reports errors by longjmp; everything that needs freeing lives outside this function.
bool Encode(FILE* file, const Surface& surface, std::vector<uint8_t>& row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng jumps back here on an error; the same cleanup also covers
    // an info struct that could not be made.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width()),
                 static_cast<png_uint_32>(surface.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each Pixel becomes three bytes R, G, B in the reused row buffer; a 100-pixel row fills 300
    // bytes.
    for (int y = 0; y < surface.height(); ++y) {
        const Pixel* src = surface.row(y);
        for (int x = 0; x < surface.width(); ++x) {
            row[3 * x] = PixelRed(src[x]);
            row[3 * x + 1] = PixelGreen(src[x]);
            row[3 * x + 2] = PixelBlue(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePngFile(const std::string& path, const Surface& surface, std::string* error) {
    if (surface.empty()) {
        if (error) *error = "empty picture";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot create " + path;
        return false;
    }
    // The width is widened to size_t before multiplying by 3, so a large width cannot overflow
    // int.
    std::vector<uint8_t> row(static_cast<size_t>(surface.width()) * 3);
    const bool encoded = Encode(file, surface, row);
    // The file is closed even when encoding failed; a failed close is treated as a write failure,
    // since buffered bytes may not have reached the file.
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        std::remove(path.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace skenvara
