// Writes the seed corpus of the screen saver tail fuzzer: small ELF programs of both classes, with and
// without section headers, each followed by a tail of another player type. Every seed is read back before
// it is written, so the fuzzer starts from files that pass both readers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/file_io.h"
#include "saver_file/scr_payload.h"

namespace {

using namespace skenvara;

void PutLe(ByteBuffer& out, size_t at, uint64_t value, int bytes) {
    if (out.size() < at + size_t(bytes)) out.resize(at + size_t(bytes), 0);
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A little-endian ELF image: header, one program header whose segment covers the header and a few code
// bytes, and (with `sections`) a section table of a null, a code and a no-bits section at the end.
ByteBuffer TinyElf(bool wide, bool sections) {
    const int word = wide ? 8 : 4;
    const size_t eh = wide ? 64 : 52, ph = wide ? 56 : 32, sh = wide ? 64 : 40;
    ByteBuffer elf(eh, 0);
    const uint8_t ident[] = {0x7f, 'E', 'L', 'F', uint8_t(wide ? 2 : 1), 1, 1};
    std::copy(std::begin(ident), std::end(ident), elf.begin());
    PutLe(elf, 16, 2, 2);                     // e_type: executable
    PutLe(elf, 18, wide ? 62 : 3, 2);         // e_machine: x86-64 or i386
    PutLe(elf, 20, 1, 4);                     // e_version
    PutLe(elf, 24 + size_t(word), eh, word);  // e_phoff
    const size_t flags = 24 + 3 * size_t(word);
    PutLe(elf, flags + 4, eh, 2);   // e_ehsize
    PutLe(elf, flags + 6, ph, 2);   // e_phentsize
    PutLe(elf, flags + 8, 1, 2);    // e_phnum
    PutLe(elf, flags + 10, sh, 2);  // e_shentsize

    const size_t code = eh + ph, code_size = 16;
    for (size_t i = 0; i < code_size; ++i) PutLe(elf, code + i, 0x90, 1);
    // The program header: PT_LOAD of [0, code + code_size).
    PutLe(elf, eh, 1, 4);
    PutLe(elf, eh + (wide ? 8 : 4), 0, word);                   // p_offset
    PutLe(elf, eh + (wide ? 32 : 16), code + code_size, word);  // p_filesz
    if (sections) {
        const size_t table = code + code_size;
        PutLe(elf, 24 + 2 * size_t(word), table, word);  // e_shoff
        PutLe(elf, flags + 12, 3, 2);                    // e_shnum
        const size_t type = 4, offset = wide ? 24 : 16, size = wide ? 32 : 20;
        PutLe(elf, table + 3 * sh - 1, 0, 1);  // the table's full extent
        PutLe(elf, table + sh + type, 1, 4);   // PROGBITS over the code
        PutLe(elf, table + sh + offset, code, word);
        PutLe(elf, table + sh + size, code_size, word);
        PutLe(elf, table + 2 * sh + type, 8, 4);  // NOBITS: a size that takes no file bytes
        PutLe(elf, table + 2 * sh + offset, table, word);
        PutLe(elf, table + 2 * sh + size, 1 << 20, word);
    }
    return elf;
}

// The program, then (unless web-only) the reserved word and a scene's bytes, the settings block, P and
// the settings-dialog byte.
ByteBuffer SaverFile(ByteBuffer program, const ScrSettingsBlock& block, uint8_t dialog_byte) {
    ByteBuffer file = std::move(program);
    if (block.player_type != 1) {
        file.insert(file.end(), 4, 0);
        const std::string scene = "a scene archive goes here";
        file.insert(file.end(), scene.begin(), scene.end());
    }
    const uint64_t p = file.size();
    ArchiveWriter ar;
    WriteScrSettingsBlock(ar, block);
    file.insert(file.end(), ar.bytes().begin(), ar.bytes().end());
    PutLe(file, file.size(), p, 4);
    file.push_back(dialog_byte);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    ScrSettingsBlock scene;
    scene.interval_unit = 1, scene.interval_value = 6;
    ScrSettingsBlock web_only;
    web_only.player_type = 1, web_only.always_check = 1;
    web_only.interval_unit = 2, web_only.interval_value = 1;
    web_only.base_url = "https://example.com/saver/", web_only.script_name = "promo.html";
    web_only.user_name = "user", web_only.password = "secret";
    ScrSettingsBlock classic;
    classic.player_type = 2;
    ScrSettingsBlock presentation;
    presentation.player_type = 3, presentation.base_url = "http://127.0.0.1/";
    struct Seed {
        const char* name;
        bool wide, sections;
        const ScrSettingsBlock& block;
        uint8_t dialog_byte;
    };
    const Seed seeds[] = {
        {"elf64-scene", true, true, scene, 0},
        {"elf64-web-only", true, false, web_only, 1},
        {"elf32-classic", false, true, classic, 0},
        {"elf32-presentation", false, false, presentation, 1},
    };
    bool ok = true;
    for (const Seed& s : seeds) {
        std::string error;
        const ByteBuffer program = TinyElf(s.wide, s.sections);
        const ByteBuffer file = SaverFile(program, s.block, s.dialog_byte);
        const auto length = ElfImageLength(file, &error);
        ScrPayload payload;
        if (length != program.size() || !ReadPayloadSettings(file, *length, &payload, &error) ||
            !(payload.block == s.block)) {
            std::fprintf(stderr, "scr_tail_seeds: %s does not read back: %s\n", s.name, error.c_str());
            ok = false;
            continue;
        }
        ok = WriteFileAtomically(dir + "/" + s.name, file) && ok;
    }
    return ok ? 0 : 1;
}
