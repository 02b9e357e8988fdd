#pragma once
// libjpeg-turbo called directly, the least any caller of it pays: the peer of the imaging layer's JPEG
// writer in the benches.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>

namespace skenvara::bench {

// Encodes width x height pixels of `components` bytes in `space` (row y at row(y)) as a progressive JPEG
// at quality 100 into libjpeg-turbo's own memory destination, and hands the bytes to done(bytes, size)
// before they are freed.
template <class Row, class Done>
void EncodeProgressiveWithLibjpeg(int width, int height, int components, J_COLOR_SPACE space, Row row,
                                  Done done) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = const_cast<JSAMPROW>(row(int(cinfo.next_scanline)));  // libjpeg only reads it
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    done(static_cast<const unsigned char*>(out), size);
    std::free(out);
}

}  // namespace skenvara::bench
