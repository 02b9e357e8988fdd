/*
 * Parses the file header of an ELF image held in memory and checks that its program and section
 * header tables lie inside the given bytes before any entry is read. ReadTables is the shared
 * first step. It picks the 32-bit or 64-bit field layout from the class byte and returns table
 * positions that every later read relies on. ElfImageLength takes the furthest end of the header,
 * the tables, the segments and the sections that hold file bytes. FindElfSection matches section
 * names through the section-name string table. ElfNeededLibraries and ElfInterpreter build on
 * FindElfSection and give empty results rather than errors.
 */
#include "platform/elf_image.h"

#include <algorithm>
#include <cstring>

namespace skenvara {

namespace {

void SetError(std::string* error, const char* text) {
    if (error) *error = text;
}

// Builds a little-endian unsigned value by folding from the highest byte down, so bytes 0x34 0x12
// with bytes=2 give 0x1234. The caller must make sure all `bytes` bytes lie inside the buffer.
uint64_t ReadLe(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The ELF fields this reader needs, at their offsets for the 32-bit and 64-bit classes.
struct ElfLayout {
    int word;  // 4 or 8: size of addresses and offsets
    size_t ehsize, phoff, shoff, phentsize, phnum, shentsize, shnum, shstrndx;
    size_t p_offset, p_filesz;
    size_t sh_name, sh_type, sh_flags, sh_offset, sh_size, sh_link;
};

// Values follow the field order of ElfLayout as the ELF standard places them. For the 64-bit
// class, for example, e_phoff is at 32, e_shoff at 40, sh_offset at 24 and sh_size at 32.
constexpr ElfLayout kElf32{4, 52, 28, 32, 42, 44, 46, 48, 50, 4, 16, 0, 4, 8, 16, 20, 24};
constexpr ElfLayout kElf64{8, 64, 32, 40, 54, 56, 58, 60, 62, 8, 32, 0, 4, 8, 24, 32, 40};
// SHN_XINDEX: an e_shstrndx of this value means the real index is held in the first section
// header's sh_link.
constexpr uint64_t kShnXindex = 0xffff;

// The header tables of an image, each checked to lie inside the file.
struct ElfTables {
    const ElfLayout* l = nullptr;
    uint64_t phoff = 0, phentsize = 0, phnum = 0;
    uint64_t shoff = 0, shentsize = 0, shnum = 0;
    // Valid only for i below shnum, since ReadTables checked only that many entries.
    const uint8_t* Section(std::span<const uint8_t> file, uint64_t i) const {
        return file.data() + shoff + i * shentsize;
    }
};

std::optional<ElfTables> ReadTables(std::span<const uint8_t> file, std::string* error) {
    const uint64_t size = file.size();
    // Sixteen bytes cover e_ident, so the class and data bytes at offsets 4 and 5 can be read
    // before the full header size is known.
    if (size < 16 || std::memcmp(file.data(),
                                 "\x7f"
                                 "ELF",
                                 4) != 0) {
        SetError(error, "not an ELF program");
        return std::nullopt;
    }
    if (file[5] != 1) {  // big-endian images are not ours to run
        SetError(error, "not a little-endian ELF program");
        return std::nullopt;
    }
    ElfTables t;
    // Class 1 selects the 32-bit layout and class 2 the 64-bit one. Any other value leaves l null
    // and is reported as a truncated header.
    t.l = file[4] == 1 ? &kElf32 : file[4] == 2 ? &kElf64 : nullptr;
    if (!t.l || size < t.l->ehsize) {
        SetError(error, "truncated ELF header");
        return std::nullopt;
    }
    const ElfLayout* l = t.l;
    const uint8_t* h = file.data();
    t.phoff = ReadLe(h + l->phoff, l->word);
    t.shoff = ReadLe(h + l->shoff, l->word);
    t.phentsize = ReadLe(h + l->phentsize, 2);
    t.phnum = ReadLe(h + l->phnum, 2);
    t.shentsize = ReadLe(h + l->shentsize, 2);
    t.shnum = ReadLe(h + l->shnum, 2);

    // A table is inside the file when it starts and ends there; sizes are at most 65535 x 65535, so the
    // products cannot overflow.
    auto table_fits = [&](uint64_t off, uint64_t entsize, uint64_t count, size_t min_entsize) {
        // size - off is computed only after off <= size holds, so it cannot wrap. For example,
        // size 1000, off 900, entsize 56 and count 2 need 112 bytes, but only 100 remain, so the
        // table is refused.
        return count == 0 || (entsize >= min_entsize && off <= size && entsize * count <= size - off);
    };
    // Each entry must reach at least the end of its size field. For 64-bit program headers that is
    // p_filesz at 32 plus 8 bytes, so 40.
    const size_t min_ph = l->p_filesz + l->word, min_sh = l->sh_size + l->word;
    if (!table_fits(t.phoff, t.phentsize, t.phnum, min_ph)) {
        SetError(error, "ELF program headers lie outside the file");
        return std::nullopt;
    }
    // With 65280 or more sections the count moves into the first section header's size field.
    if (t.shnum == 0 && t.shoff != 0) {
        if (!table_fits(t.shoff, t.shentsize, 1, min_sh)) {
            SetError(error, "ELF section headers lie outside the file");
            return std::nullopt;
        }
        // Only the first header has been checked at this point, which is enough to read its size
        // field. The count found there then goes through the full table check below.
        t.shnum = ReadLe(h + t.shoff + l->sh_size, l->word);
        // A count taken from a full-word field is no longer limited to 65535, so a count above the
        // file's byte count is refused before table_fits multiplies it.
        if (t.shnum > size) {
            SetError(error, "ELF section count is out of range");
            return std::nullopt;
        }
    }
    if (!table_fits(t.shoff, t.shentsize, t.shnum, min_sh)) {
        SetError(error, "ELF section headers lie outside the file");
        return std::nullopt;
    }
    return t;
}

// off + len is never computed, so a huge len cannot overflow the test. For example, size 100, off
// 90 and len 20 fail because 20 > 10.
bool InsideFile(uint64_t size, uint64_t off, uint64_t len) {
    return off <= size && len <= size - off;
}

}  // namespace

// The running maximum starts at the header size. Table ends were bounded by ReadTables, and each
// segment or section end is taken only after InsideFile holds, so the result never exceeds the
// file size.
std::optional<uint64_t> ElfImageLength(std::span<const uint8_t> file, std::string* error) {
    const auto t = ReadTables(file, error);
    if (!t) return std::nullopt;
    const ElfLayout* l = t->l;
    const uint64_t size = file.size();
    uint64_t end = l->ehsize;
    if (t->phnum) end = std::max(end, t->phoff + t->phentsize * t->phnum);
    if (t->shnum) end = std::max(end, t->shoff + t->shentsize * t->shnum);
    for (uint64_t i = 0; i < t->phnum; ++i) {
        const uint8_t* ph = file.data() + t->phoff + i * t->phentsize;
        const uint64_t off = ReadLe(ph + l->p_offset, l->word), len = ReadLe(ph + l->p_filesz, l->word);
        if (!InsideFile(size, off, len)) {
            SetError(error, "an ELF segment lies outside the file");
            return std::nullopt;
        }
        end = std::max(end, off + len);
    }
    for (uint64_t i = 0; i < t->shnum; ++i) {
        const uint8_t* sh = t->Section(file, i);
        if (ReadLe(sh + l->sh_type, 4) == kElfSectionNobits)
            continue;  // .bss and the like take no file bytes
        const uint64_t off = ReadLe(sh + l->sh_offset, l->word), len = ReadLe(sh + l->sh_size, l->word);
        if (!InsideFile(size, off, len)) {
            SetError(error, "an ELF section lies outside the file");
            return std::nullopt;
        }
        end = std::max(end, off + len);
    }
    return end;
}

std::optional<ElfSection> FindElfSection(std::span<const uint8_t> file, std::string_view name,
                                         std::string* error) {
    const auto t = ReadTables(file, error);
    if (!t) return std::nullopt;
    const ElfLayout* l = t->l;
    const uint64_t size = file.size();
    uint64_t names_index = ReadLe(file.data() + l->shstrndx, 2);
    // Like the count, an index too large for the header field moves into the first section header.
    if (names_index == kShnXindex && t->shnum > 0) names_index = ReadLe(t->Section(file, 0) + l->sh_link, 4);
    // Index 0 is the null section, so it means there is no name table. An index at or past shnum
    // would point outside the checked header table.
    if (names_index == 0 || names_index >= t->shnum) {
        SetError(error, "the ELF image has no section names");
        return std::nullopt;
    }
    const uint8_t* names_header = t->Section(file, names_index);
    const uint64_t names_off = ReadLe(names_header + l->sh_offset, l->word);
    const uint64_t names_len = ReadLe(names_header + l->sh_size, l->word);
    // A NOBITS name table has no bytes in the file, so its offset does not point at names.
    if (ReadLe(names_header + l->sh_type, 4) == kElfSectionNobits ||
        !InsideFile(size, names_off, names_len)) {
        SetError(error, "the ELF section names lie outside the file");
        return std::nullopt;
    }
    // The view spans exactly the checked range, so the find below cannot run past the file.
    const std::string_view names(reinterpret_cast<const char*>(file.data() + names_off), names_len);
    for (uint64_t i = 0; i < t->shnum; ++i) {
        const uint8_t* sh = t->Section(file, i);
        const uint64_t name_at = ReadLe(sh + l->sh_name, 4);
        // A name is the bytes up to its terminator, which must lie inside the table.
        if (name_at >= names.size()) continue;
        // With names "\0.text\0" and name_at 1, the terminator is found at 6 and the name is
        // ".text". A name with no terminator inside the table is skipped.
        const size_t terminator = names.find('\0', name_at);
        if (terminator == std::string_view::npos || names.substr(name_at, terminator - name_at) != name)
            continue;
        ElfSection s;
        s.type = static_cast<uint32_t>(ReadLe(sh + l->sh_type, 4));
        s.flags = ReadLe(sh + l->sh_flags, l->word);
        s.offset = ReadLe(sh + l->sh_offset, l->word);
        s.size = ReadLe(sh + l->sh_size, l->word);
        // Only the first matching section is checked. If its bytes fall outside the file, the
        // lookup fails instead of searching further.
        if (s.type != kElfSectionNobits && !InsideFile(size, s.offset, s.size)) {
            SetError(error, "an ELF section lies outside the file");
            return std::nullopt;
        }
        return s;
    }
    SetError(error, "the ELF image has no such section");
    return std::nullopt;
}

// No error pointer is passed, so any failure to find or read either section gives an empty list.
std::vector<std::string> ElfNeededLibraries(std::span<const uint8_t> file) {
    std::vector<std::string> needed;
    const auto dynamic = FindElfSection(file, ".dynamic");
    const auto strings = FindElfSection(file, ".dynstr");
    if (!dynamic || !strings || dynamic->type == kElfSectionNobits || strings->type == kElfSectionNobits)
        return needed;
    const int word = file[4] == 1 ? 4 : 8;  // the class was checked with the headers
    const std::string_view names(reinterpret_cast<const char*>(file.data() + strings->offset), strings->size);
    constexpr uint64_t kNull = 0, kNeeded = 1;
    // Both sections passed InsideFile in FindElfSection, so every byte read before end lies inside
    // the file.
    const uint64_t end = dynamic->offset + dynamic->size;
    // The loop compares the bytes left, not at + 2 * word, with end, so a partial entry at the end
    // is never read. With 16-byte 64-bit entries, a 40-byte section yields two entries.
    for (uint64_t at = dynamic->offset; end - at >= uint64_t(2 * word); at += 2 * word) {
        const uint64_t tag = ReadLe(file.data() + at, word), value = ReadLe(file.data() + at + word, word);
        // Tag 0 (DT_NULL) ends the dynamic array. The value of a tag-1 entry (DT_NEEDED) is an
        // offset into .dynstr.
        if (tag == kNull) break;
        if (tag != kNeeded || value >= names.size()) continue;
        const size_t terminator = names.find('\0', value);
        // Names with no terminator inside .dynstr are dropped, as are offsets past its end.
        if (terminator != std::string_view::npos)
            needed.emplace_back(names.substr(value, terminator - value));
    }
    return needed;
}

std::string ElfInterpreter(std::span<const uint8_t> file) {
    const auto interp = FindElfSection(file, ".interp");
    if (!interp || interp->type == kElfSectionNobits) return "";
    const std::string_view text(reinterpret_cast<const char*>(file.data() + interp->offset), interp->size);
    // The path ends at the first NUL. If there is none, find returns npos and substr keeps the
    // whole section.
    return std::string(text.substr(0, text.find('\0')));
}

}  // namespace skenvara
