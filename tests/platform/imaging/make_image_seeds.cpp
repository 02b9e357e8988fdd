// Writes the seed corpora of the image fuzzers: small valid files of the layouts each reader knows, one
// folder per fuzzer, and a mix of every format for the fuzzer that goes through type detection. The output
// is committed; to make it again after a change of the test image writers, from the repository's root:
//   ninja -C BUILD make_image_seeds && BUILD/tests/platform/imaging/make_image_seeds fuzz/corpus
// Files keep their names from run to run, so crashers kept beside them are left alone.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imaging/image_io.h"
#include "platform/imaging/jpeg_codec.h"
#include "test_images.h"

namespace {

using namespace skenvara;
using test::BmpLayout;
using test::PngCase;
using test::TgaLayout;

struct Seed {
    std::string format;  // bmp, jpeg, png, pcx or tga: the fuzzer's folder
    std::string name;
    std::vector<uint8_t> bytes;
    bool mixed = false;  // also a seed of the type-detecting fuzzer
};

// Indices that fit `colours`, with a flat stretch on the last row so that RLE coders make repeat runs.
PixelImage Indexed(int width, int height, int colours) {
    PixelImage image = test::Pattern8(width, height, colours);
    for (int x = 0; x < width / 2; ++x) image.Row(height - 1)[x] = image.Row(0)[0];
    return image;
}

PixelImage Colour(int width, int height) {
    PixelImage image = test::Pattern24(width, height);
    for (int x = 0; x < width / 2; ++x) std::copy_n(image.Row(0), 3, image.Row(height - 1) + 3 * x);
    return image;
}

void AddBmp(std::vector<Seed>& seeds) {
    struct Case {
        const char* name;
        BmpLayout layout;
        int width, height;
        bool mixed;
    };
    // Odd widths give row padding and partial bytes at 1 and 4 bits.
    const Case cases[] = {
        {"bpp1", {.bpp = 1}, 13, 5, false},
        {"bpp4", {.bpp = 4}, 11, 6, false},
        {"bpp8", {.bpp = 8}, 7, 4, true},
        {"bpp8_core_header", {.bpp = 8, .core_header = true}, 7, 4, false},
        {"bpp16_555", {.bpp = 16}, 9, 4, false},
        {"bpp24", {.bpp = 24}, 5, 3, true},
        {"bpp24_top_down", {.bpp = 24, .top_down = true}, 5, 3, false},
        {"bpp32", {.bpp = 32}, 6, 5, false},
        {"rle8", {.bpp = 8, .compression = 1}, 19, 6, true},
        {"rle4", {.bpp = 4, .compression = 2}, 17, 5, false},
        {"bitfields16_565", {.bpp = 16, .compression = 3, .masks = {0xF800, 0x7E0, 0x1F}}, 9, 4, false},
        {"bitfields32", {.bpp = 32, .compression = 3, .masks = {0xFF, 0xFF00, 0xFF0000}}, 6, 3, false},
    };
    for (const Case& c : cases) {
        const PixelImage source =
            c.layout.bpp <= 8 ? Indexed(c.width, c.height, 1 << c.layout.bpp) : Colour(c.width, c.height);
        seeds.push_back({"bmp", std::string(c.name) + ".bmp", test::MakeBmp(source, c.layout), c.mixed});
    }
}

void AddPng(std::vector<Seed>& seeds) {
    struct Case {
        const char* name;
        PngCase png;
        bool mixed;
    };
    const Case cases[] = {
        {"grey1", {PNG_COLOR_TYPE_GRAY, 1}, false},
        {"grey4_interlaced", {PNG_COLOR_TYPE_GRAY, 4, true}, false},
        {"grey8_trns", {PNG_COLOR_TYPE_GRAY, 8, false, true}, false},
        {"grey16", {PNG_COLOR_TYPE_GRAY, 16}, false},
        {"grey_alpha8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, false},
        {"palette2", {PNG_COLOR_TYPE_PALETTE, 2}, false},
        {"palette8", {PNG_COLOR_TYPE_PALETTE, 8}, true},
        {"palette8_interlaced_trns", {PNG_COLOR_TYPE_PALETTE, 8, true, true}, false},
        {"rgb8", {PNG_COLOR_TYPE_RGB, 8}, true},
        {"rgb8_interlaced", {PNG_COLOR_TYPE_RGB, 8, true}, false},
        {"rgb16_trns", {PNG_COLOR_TYPE_RGB, 16, false, true}, false},
        {"rgba8", {PNG_COLOR_TYPE_RGB_ALPHA, 8}, false},
        {"rgba16_interlaced", {PNG_COLOR_TYPE_RGB_ALPHA, 16, true}, false},
    };
    for (const Case& c : cases)
        seeds.push_back({"png", std::string(c.name) + ".png", test::MakePng(c.png, 13, 9, nullptr), c.mixed});
}

void AddJpeg(std::vector<Seed>& seeds) {
    // Sizes that are not whole MCUs leave partial blocks at the right and bottom edges.
    auto encode = [&](const char* name, const PixelImage& image, JpegWriteOptions options, bool mixed) {
        std::vector<uint8_t> file;
        if (!EncodeJpeg(image.View(), options, file)) file.clear();  // refused below, with its name
        seeds.push_back({"jpeg", name, file, mixed});
    };
    encode("colour.jpg", test::Gradient24(19, 13), {.quality = 75}, true);
    encode("colour_q100.jpg", test::Gradient24(8, 8), {.quality = 100}, false);
    encode("progressive.jpg", test::Gradient24(21, 11), {.quality = 80, .progressive = true}, true);
    encode("from_palette.jpg", Indexed(10, 6, 16), {.quality = 90}, false);
    PixelImage grey = Indexed(17, 9, 256);
    seeds.push_back({"jpeg", "grey.jpg", test::MakeGreyJpeg(grey, 85), false});
    seeds.push_back({"jpeg", "cmyk.jpg", test::MakeCmykJpeg(16, 8, 200, 100, 50, 255), false});
    // 16 x 16 pixels whose frame header claims 1024 x 1024: the decoder fills in what the file lacks, and
    // mutations of the claim reach the limits of size and the choice of scale.
    seeds.push_back(
        {"jpeg", "claiming.jpg", test::MakeJpegClaiming(test::Gradient24(16, 16), 1024, 1024), true});
    seeds.push_back({"jpeg", "claiming_progressive.jpg",
                     test::MakeJpegClaiming(test::Gradient24(16, 16), 1024, 1024, true), false});
}

void AddPcx(std::vector<Seed>& seeds) {
    struct Case {
        const char* name;
        int bpp, planes;
        bool rle;
        int width, height;
        bool mixed;
    };
    const Case cases[] = {
        {"mono_1x1", 1, 1, true, 21, 5, false}, {"mono_1x1_raw", 1, 1, false, 9, 3, false},
        {"ega_1x4", 1, 4, true, 19, 6, true},   {"ega_1x4_raw", 1, 4, false, 7, 4, false},
        {"vga_8x1", 8, 1, true, 13, 7, false},  {"vga_8x1_raw", 8, 1, false, 5, 3, false},
        {"rgb_8x3", 8, 3, true, 11, 6, true},   {"rgb_8x3_raw", 8, 3, false, 4, 4, false},
    };
    for (const Case& c : cases) {
        const bool indexed = c.planes == 1 || c.bpp == 1;
        const PixelImage source = indexed ? Indexed(c.width, c.height, c.bpp == 8 ? 256 : 1 << c.planes)
                                          : Colour(c.width, c.height);
        seeds.push_back(
            {"pcx", std::string(c.name) + ".pcx", test::MakePcx(source, c.bpp, c.planes, c.rle), c.mixed});
    }
}

void AddTga(std::vector<Seed>& seeds) {
    struct Case {
        const char* name;
        TgaLayout layout;
        int width, height;
        bool mixed;
    };
    const Case cases[] = {
        {"mapped24", {.image_type = 1, .depth = 8}, 8, 5, false},
        {"mapped16_first_10",
         {.image_type = 1, .depth = 8, .map_first = 10, .map_entry_bits = 16},
         8,
         5,
         false},
        {"true15", {.image_type = 2, .depth = 15}, 5, 3, false},
        {"true16_top_down", {.image_type = 2, .depth = 16, .top_down = true}, 5, 3, false},
        {"true24", {.image_type = 2, .depth = 24}, 7, 5, true},
        {"true24_right_to_left_id",
         {.image_type = 2, .depth = 24, .right_to_left = true, .id_length = 5},
         7,
         5,
         false},
        {"true32_top_down", {.image_type = 2, .depth = 32, .top_down = true}, 6, 4, false},
        {"grey", {.image_type = 3, .depth = 8}, 9, 4, false},
        {"rle_mapped32", {.image_type = 9, .depth = 8, .map_entry_bits = 32}, 9, 6, false},
        {"rle16", {.image_type = 10, .depth = 16}, 9, 6, false},
        {"rle24", {.image_type = 10, .depth = 24}, 9, 6, true},
        {"rle32_top_right",
         {.image_type = 10, .depth = 32, .top_down = true, .right_to_left = true},
         9,
         6,
         false},
        {"rle_grey_top_down", {.image_type = 11, .depth = 8, .top_down = true}, 9, 6, false},
    };
    for (const Case& c : cases) {
        const int type = c.layout.image_type;
        PixelImage source;
        if (type == 1 || type == 9) {
            // Only the map's entries from map_first on are stored; the indices stay inside them.
            source = Indexed(c.width, c.height, 40);
            for (auto& p : source.pixels) p = uint8_t(p + c.layout.map_first);
            for (int i = 39; i >= 0; --i) source.palette[i + c.layout.map_first] = source.palette[i];
            source.palette_size = 40 + c.layout.map_first;
        } else if (type == 3 || type == 11) {
            source = Indexed(c.width, c.height, 256);
        } else {
            source = Colour(c.width, c.height);
        }
        seeds.push_back({"tga", std::string(c.name) + ".tga", test::MakeTga(source, c.layout), c.mixed});
    }
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    test::WriteFile(path.string(), bytes);
    return std::filesystem::file_size(path, error) == bytes.size() && !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_image_seeds CORPUS_DIR (the repository's fuzz/corpus)\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::vector<Seed> seeds;
    AddBmp(seeds);
    AddPng(seeds);
    AddJpeg(seeds);
    AddPcx(seeds);
    AddTga(seeds);

    bool ok = true;
    size_t files = 0, bytes = 0;
    for (const Seed& seed : seeds) {
        // A seed that its own reader refuses would only teach the fuzzer the error paths.
        PixelImage image;
        const ImagingStatus status = ReadImage(seed.bytes, image);
        if (!status) {
            std::fprintf(stderr, "make_image_seeds: %s/%s does not read back: %s\n", seed.format.c_str(),
                         seed.name.c_str(), status.message().c_str());
            ok = false;
            continue;
        }
        std::vector<std::filesystem::path> paths = {dir / ("imaging_" + seed.format + "_fuzzer") / seed.name};
        if (seed.mixed) paths.push_back(dir / "imaging_image_fuzzer" / (seed.format + "-" + seed.name));
        for (const auto& path : paths) {
            ok = Write(path, seed.bytes) && ok;
            ++files, bytes += seed.bytes.size();
        }
    }
    std::printf("make_image_seeds: %zu files, %zu bytes in %s\n", files, bytes, dir.c_str());
    return ok ? 0 : 1;
}
